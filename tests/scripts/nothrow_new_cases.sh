#!/usr/bin/env bash
# The plain-new check (nothrow_new.sh) over a small tree of one case per file: it lists every plain
# new-expression, however it is written, and nothing else. A file named flag_* must be listed at the line
# its `new` is on (the line marked "<- here", else its first); a file named pass_* must not be listed.
# Argument: the check.
set -euo pipefail
check="$1"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/engine/widgets" "$tree/game/gadgets"
e="$tree/engine/widgets"
g="$tree/game/gadgets"

# Plain new-expressions.
printf 'Tavik_Widget* Make() { return new Tavik_Widget; }\n' > "$e/flag_bare.cpp"
printf 'int* Make() { return new int[4]; }\n' > "$e/flag_array.cpp"
printf 'Tavik_Widget* Make() { return ::new Tavik_Widget(); }\n' > "$e/flag_global.cpp"
printf 'Tavik_Widget* Make() { return new (Tavik_Widget); }\n' > "$e/flag_parenthesised_type.cpp"
printf 'Tavik_Widget* Make() { return new (Tavik_Widget)(1, 2); }\n' > "$e/flag_parenthesised_type_with_arguments.cpp"
printf 'Tavik_Widget* Make() { return new /* pooled */ Tavik_Widget; }\n' > "$e/flag_block_comment.cpp"
printf 'Tavik_Widget* Make() { return new /* pooled */ (Tavik_Widget); }\n' > "$e/flag_block_comment_before_parentheses.cpp"
printf 'Tavik_Widget* Make() {\n    return new  // <- here: pooled\n        Tavik_Widget;\n}\n' > "$e/flag_line_comment.cpp"
printf 'Tavik_Widget* Make() {\n    return new /* <- here: pooled,\n    kept */ Tavik_Widget;\n}\n' > "$e/flag_comment_over_lines.cpp"
printf '#pragma once\ninline Tavik_Widget* Make() { return new Tavik_Widget; }  // <- here\n' > "$e/flag_header.h"
printf '#pragma once\ninline Tavik_Widget* Make() { return new Tavik_Widget; }  // <- here\n' > "$e/flag_other_header.hpp"
printf 'const char* Name() { return "x"; }\nKX_Gadget* Make() { return new KX_Gadget; }  // <- here\n' > "$g/flag_after_a_string.cpp"
printf 'int Count() { return 1'"'"'000; }  KX_Gadget* Make() { return new KX_Gadget; }\n' > "$g/flag_after_a_digit_separator.cpp"
printf 'int Mask() { return 0xFF'"'"'FF'"'"'00; }  KX_Gadget* Make() { return new KX_Gadget[1'"'"'0]; }\n' > "$g/flag_after_digit_separators.cpp"

# What is not a plain new-expression.
printf 'Tavik_Widget* Make() { return new (std::nothrow) Tavik_Widget; }\n' > "$e/pass_nothrow.cpp"
printf 'int* Make() { return new (std::nothrow) int[4]; }\n' > "$e/pass_nothrow_array.cpp"
printf 'Tavik_Widget* Make() { return new (std::nothrow) (Tavik_Widget); }\n' > "$e/pass_nothrow_parenthesised_type.cpp"
printf 'Tavik_Widget* Make() { return new /* may fail */ (std::nothrow) Tavik_Widget; }\n' > "$e/pass_nothrow_after_a_comment.cpp"
printf 'Tavik_Widget* Make(void* memory) { return new (memory) Tavik_Widget; }\n' > "$e/pass_placement.cpp"
printf 'Tavik_Widget* Make(void* memory) { return ::new (memory) Tavik_Widget(); }\n' > "$e/pass_global_placement.cpp"
printf 'void Make(Tavik_Widget* widgets, int i) { new (&widgets[Slot(i)]) Tavik_Widget(); }\n' > "$e/pass_placement_nested.cpp"
printf 'void* operator new(std::size_t size);\nvoid* operator new[](std::size_t size);\n' > "$e/pass_operator_new.h"
printf 'void* Get(std::size_t size) { return ::operator new(size, std::nothrow); }\n' > "$e/pass_operator_new_call.cpp"
printf '// A new Tavik_Widget is made on demand.\n/* new Tavik_Widget\n   new (Tavik_Widget) */\nint x;\n' > "$e/pass_comments.cpp"
printf 'char Quote() { return '"'\\''"'; }  char Letter() { return '"'n'"'; }  // new Tavik_Widget\n' > "$e/pass_character_literals.cpp"
printf 'const char* a = "new Tavik_Widget";\nconst char* b = R"(new "Tavik_Widget")";\nchar c = '"'n'"';\n' > "$e/pass_strings.cpp"
printf '#include <new>\n#include "engine/widgets/new_widget.h"\nint renew = 0;\nint new_count = renew;\n' > "$g/pass_words.cpp"
printf 'Tavik_Widget* Make() { return new Tavik_Widget; }\n' > "$e/pass_not_a_source.txt"

fail() { echo "nothrow_new check: $1"; echo "$listed"; exit 1; }

status=0
listed=$("$check" "$tree" 2>&1) || status=$?
[ "$status" -ne 0 ] || fail "a tree with plain new-expressions passes"
for file in "$e"/flag_* "$g"/flag_*; do
  line=$(grep -n '<- here' "$file" | head -n 1 | cut -d: -f1 || true)
  line=${line:-1}
  relative=${file#"$tree"/}
  grep -qF "$relative:$line:" <<<"$listed" || fail "$relative:$line is not listed"
done
for file in "$e"/pass_* "$g"/pass_*; do
  relative=${file#"$tree"/}
  if grep -qF "$relative:" <<<"$listed"; then
    fail "$relative is listed"
  fi
done
# Nothing else: one entry per flagged file.
expected=$(find "$tree" -name 'flag_*' | wc -l)
[ "$(grep -c '^[^ ]*:[0-9]*:' <<<"$listed")" -eq "$expected" ] || fail "entries other than the flagged files"

# With only what passes, the check passes and says nothing.
rm "$e"/flag_* "$g"/flag_*
listed=$("$check" "$tree" 2>&1) || fail "a tree without plain new-expressions fails"
[ -z "$listed" ] || fail "a passing tree prints something"
echo "nothrow_new check ok"
