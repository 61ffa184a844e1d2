# SPDX-License-Identifier: MIT
# Doxygen input filter for the public headers. The sources carry plain `//` comments: the first
# line describes the file, a comment block documents the declarations right under it (up to a
# blank line, another comment, a destructor or a deleted function), and a comment after a
# declaration documents that one. This rewrites them as the documentation comments Doxygen
# reads, keeping every line where it is so that warnings point at the source lines.

function trim(text) {
  sub(/^[ \t]+/, "", text)
  sub(/[ \t]+$/, "", text)
  return text
}
function is_comment(text) { return text ~ /^[ \t]*\/\// }
function ends_run(text, t) {
  t = trim(text)
  return t == "" || is_comment(text) || t ~ /^(public|protected|private):/ || t ~ /^}/ ||
         t ~ /~/ || t ~ /= *delete *;/ || (t ~ /^#/ && t !~ /^#define/)
}
function count(text, pattern, copy) {
  copy = text
  return gsub(pattern, "", copy)
}

{ line[NR] = $0 }

END {
  name = FILENAME
  sub(/.*\//, "", name)
  for (i = 1; i <= NR; i++) {
    opens[i] = ""
    closes[i] = ""
  }
  # Comment blocks that cover two or more declarations become member groups whose
  # documentation Doxygen gives to each member (DISTRIBUTE_GROUP_DOC).
  for (i = 2; i <= NR; i++) {
    if (!is_comment(line[i]) || is_comment(line[i - 1])) continue
    j = i
    while (j < NR && is_comment(line[j + 1])) j++
    statements = 0
    balanced = 1
    last = 0
    for (k = j + 1; k <= NR && !ends_run(line[k]); k++) {
      if (count(line[k], "{") != count(line[k], "}") || line[k] ~ /[;,{] *\/\//) balanced = 0
      t = trim(line[k])
      if (t ~ /[;}]$/ || t ~ /^#define/) statements++
      last = k
    }
    if (balanced && statements >= 2) {
      opens[i - 1] = opens[i - 1] " /**@{*/"
      closes[last] = " /**@}*/"
    }
  }
  for (i = 1; i <= NR; i++) {
    text = line[i]
    if (i == 1 && text ~ /^\/\/ /) {
      sub(/^\/\/ /, "", text)
      text = "/** @file " name " " text " */"
    } else if (is_comment(text)) {
      match(text, /^[ \t]*/)
      text = substr(text, 1, RLENGTH) "///" substr(text, RLENGTH + 3)
    } else if (text ~ /[;,{] *\/\/ /) {
      sub(/ *\/\/ /, " ///< ", text)
    }
    print text closes[i] opens[i]
  }
}
