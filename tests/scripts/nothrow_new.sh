#!/usr/bin/env bash
# Engine and game code allocate objects with new (std::nothrow) and test for null. A plain new-expression is
# taken never to give null (clang ignores -fcheck-new), so a null test after one is optimised away and
# exhaustion constructs at null instead: every plain new-expression in the C++ sources and headers of
# engine/ and game/ is listed and fails the test, whether its type is written bare (new T, new T[n]) or in
# parentheses (new (T), new (T)(arguments)), and whatever comments stand between new and its type.
# Placement new (an address in parentheses, then the type) is not an allocation and passes; so does a
# call of the allocation function (operator new). A placement writes its type without parentheses:
# new (address) (T) cannot be told from new (T)(arguments), and is listed.
# Argument: the source tree.
set -euo pipefail
root="$1"
cd "$root"
python3 - engine game <<'EOF'
import os
import re
import sys

SUFFIXES = ('.cpp', '.cc', '.cxx', '.h', '.hh', '.hpp', '.hxx', '.inl', '.ipp')
IDENTIFIER_START = re.compile(r'[A-Za-z_]|::')
NOTHROW = re.compile(r'(::\s*)?(std\s*::\s*)?nothrow')
# Comments, raw and plain string literals, numbers (whose digit separators are not quotes), character
# literals, and #include lines (<new> is a header). A character literal ends at its closing quote on the
# same line: one left open would blank whatever follows it.
NOT_CODE = re.compile(r'''
    //[^\n]*
  | /\*.*?(?:\*/|\Z)
  | R"(?P<delimiter>[^()\\\s]{0,16})\(.*?\)(?P=delimiter)"
  | "(?:\\.|[^"\\\n])*"?
  | \b[0-9](?:[0-9A-Za-z_.]|'(?=[0-9A-Za-z]))*
  | '(?:\\.|[^'\\\n])*'
  | ^[ \t]*\#[ \t]*include[^\n]*
''', re.S | re.M | re.X)


def code_only(text):
    """The text with comments, literals and #include lines blanked out, its newlines kept, so that an
    offset still gives the line."""
    return NOT_CODE.sub(lambda match: re.sub(r'[^\n]', ' ', match.group(0)), text)


def skip_space(code, i):
    while i < len(code) and code[i].isspace():
        i += 1
    return i


def closing_parenthesis(code, i):
    """The index of the parenthesis that closes the one at i, or -1."""
    depth = 0
    for k in range(i, len(code)):
        if code[k] == '(':
            depth += 1
        elif code[k] == ')':
            depth -= 1
            if depth == 0:
                return k
    return -1


def is_plain_new(code, after_new):
    i = skip_space(code, after_new)
    if i >= len(code) or code[i] != '(':
        return True
    close = closing_parenthesis(code, i)
    if close < 0:
        return True
    if NOTHROW.fullmatch(code[i + 1:close].strip()):
        return False
    following = skip_space(code, close + 1)
    # An address in parentheses and then the type: a placement. Anything else after the parentheses
    # (the end of the expression, or an initialiser) makes them the allocated type's.
    return not IDENTIFIER_START.match(code, following)


found = []
for folder in sys.argv[1:]:
    for directory, _, names in sorted(os.walk(folder)):
        for name in sorted(names):
            if not name.endswith(SUFFIXES):
                continue
            path = os.path.join(directory, name)
            with open(path, encoding='utf-8', errors='replace') as source:
                text = source.read()
            if 'new' not in text:
                continue
            code = code_only(text)
            lines = text.split('\n')
            for match in re.finditer(r'\bnew\b', code):
                if re.search(r'\boperator\s*$', code[max(0, match.start() - 64):match.start()]):
                    continue
                if is_plain_new(code, match.end()):
                    line = code.count('\n', 0, match.start())
                    found.append(f'{path}:{line + 1}:\t{lines[line].strip()}')
if found:
    print('plain new-expressions (use new (std::nothrow) and test for null):', file=sys.stderr)
    print('\n'.join(found), file=sys.stderr)
    sys.exit(1)
EOF
