#!/usr/bin/env bash
# Engine and game code allocate objects with new (std::nothrow) and test for null. A plain new-expression is
# taken never to give null (clang ignores -fcheck-new), so a null test after one is optimised away and
# exhaustion constructs at null instead: every plain new-expression of a type in engine/ and game/ is listed
# and fails the test. Placement new (an address in parentheses) is not an allocation and passes.
# Argument: the source tree.
set -euo pipefail
root="$1"
found=$(
  cd "$root" &&
    grep -rnE --include='*.cpp' --include='*.h' '\bnew\b' engine game |
    # Comments and string literals say "new" in plain words.
    sed -E -e 's/^([^:]*:[0-9]+:)(.*)$/\1\t\2/' -e 's,//.*$,,' -e 's/"([^"\\]|\\.)*"//g' |
    grep -E $'\t.*\\bnew[[:space:]]*([A-Za-z_:]|\\[|$)' |
    # A call of the allocation function itself is not an expression that constructs.
    grep -vE '\boperator[[:space:]]*new\b' || true
)
if [ -n "$found" ]; then
  printf 'plain new-expressions (use new (std::nothrow) and test for null):\n%s\n' "$found" >&2
  exit 1
fi
