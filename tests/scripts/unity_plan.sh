#!/usr/bin/env bash
# The unity plan of the component libraries: sources whose file-local names would meet in one compiler
# run are never batched together, and unrelated sources are.
# Argument: the planner (scripts/unity-plan), run here from a copy beside a small source tree.
set -euo pipefail
planner="$1"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/scripts" "$tree/engine/widgets" "$tree/game/gadgets"
cp "$planner" "$tree/scripts/unity-plan"
w="$tree/engine/widgets"
g="$tree/game/gadgets"

# Two sources with the same anonymous-namespace constant.
printf 'namespace {\nconstexpr int kShared = 1;\n}  // namespace\nint Tavik_A::Get() { return kShared; }\n' > "$w/A.cpp"
printf 'namespace {\nconstexpr float kShared = 2.0f;\n}  // namespace\nfloat Tavik_B::Get() { return kShared; }\n' > "$w/B.cpp"
# A file-local helper, and a source that calls another function of that name.
printf 'namespace {\nint Helper(int v) {\n  return v + 1;\n}\n}  // namespace\nint Tavik_C::Run() { return Helper(1); }\n' > "$w/C.cpp"
printf '#include "engine/widgets/Tavik_D.h"\nint Tavik_D::Run() { return Helper(2.0f); }\n' > "$w/D.cpp"
# A using-directive at file scope: compiles alone.
printf 'using namespace Tavik_Things;\nint Tavik_E::Run() { return 0; }\n' > "$w/E.cpp"
# An explicit instantiation: a header's extern declaration of it may not follow it, so it compiles alone.
printf 'template class Tavik_Holder<int>;\nint Tavik_N::Run() { return 0; }\n' > "$w/N.cpp"
# A macro defined in one source and a name the other uses.
printf '#define SCALE(x) ((x) * 2)\nint Tavik_F::Run() { return SCALE(3); }\n' > "$w/F.cpp"
printf 'int Tavik_G::Run() { return Tavik_G::SCALE; }\n' > "$w/G.cpp"
# An unscoped enum's enumerators are file-local names too.
printf 'namespace {\nenum Slot : int { kSlotFire = 1, kSlotJump };\n}  // namespace\nint Tavik_H::Run() { return kSlotJump; }\n' > "$w/H.cpp"
printf 'int Tavik_I::Run() { return Tavik_I::kSlotFire; }\n' > "$w/I.cpp"
# Unrelated sources: members defined out of their classes, helpers of their own names.
for name in J K L; do
  printf 'namespace {\nint Only%s() { return 3; }\n}  // namespace\nvoid Tavik_%s::Run(int a = {}) { Only%s(); }\n' \
    "$name" "$name" "$name" > "$g/$name.cpp"
done

fail() { echo "unity plan: $1"; cat "$tree/plan.cmake"; exit 1; }
group_of() {  # the UNITY_GROUP of a source, or "none"
  local group
  group=$(awk -v s="$1" '
    /^set_source_files_properties\(/ { n = split(substr($0, 29), files, " "); keep = 0
      for (i = 1; i <= n; i++) if (files[i] == s) keep = 1; next }
    keep && /UNITY_GROUP/ { print $3; exit }' "$tree/plan.cmake" | tr -d ')')
  echo "${group:-none}"
}
apart() {
  local a b
  a=$(group_of "$1"); b=$(group_of "$2")
  [ "$a" = none ] || [ "$a" != "$b" ] || fail "$(basename "$1") and $(basename "$2") share batch $a"
}

"$tree/scripts/unity-plan" "$tree/plan.cmake" 8
apart "$w/A.cpp" "$w/B.cpp"
apart "$w/C.cpp" "$w/D.cpp"
apart "$w/F.cpp" "$w/G.cpp"
apart "$w/H.cpp" "$w/I.cpp"
[ "$(group_of "$w/E.cpp")" = none ] || fail "a source with a using-directive is batched"
[ "$(group_of "$w/N.cpp")" = none ] || fail "a source with an explicit instantiation is batched"
j=$(group_of "$g/J.cpp")
[ "$j" != none ] && [ "$j" = "$(group_of "$g/K.cpp")" ] && [ "$j" = "$(group_of "$g/L.cpp")" ] ||
  fail "unrelated sources are not batched together"
# Sources of different folders (different libraries) never share a batch.
apart "$w/A.cpp" "$g/J.cpp"

# Unchanged sources leave the plan untouched (a rewrite would reconfigure the build).
touch -d '2000-01-01' "$tree/plan.cmake"
stamp=$(stat -c %Y "$tree/plan.cmake")
"$tree/scripts/unity-plan" "$tree/plan.cmake"
[ "$(stat -c %Y "$tree/plan.cmake")" = "$stamp" ] || fail "an unchanged plan was rewritten"

# A size of two: no batch holds more than two sources, and the size is kept on the next run.
"$tree/scripts/unity-plan" "$tree/plan.cmake" 2
grep -q '^# batch size 2$' "$tree/plan.cmake" || fail "the batch size is not recorded"
[ "$(group_of "$g/J.cpp")" != "$(group_of "$g/L.cpp")" ] || fail "a batch holds more than two sources"
echo "unity plan ok"
