#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Validates every element the writers produce against the schema, and checks that the schema
# refuses elements that stray from the format (so that it is really checking).
# Usage: check_schema.sh WRITER_CORPUS_PROGRAM SCHEMA
set -euo pipefail
corpus_program=$1
schema=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$corpus_program" >"$work/corpus.xml"
xmllint --noout --schema "$schema" "$work/corpus.xml"

xsi='xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"'
strays=(
  "<LineAttributes xsi:type=\"LineAttributes\" lineType=\"wavy\"/>"
  "<LineAttributes xsi:type=\"LineAttributes\" thickness=\"-1\"/>"
  "<LineAttributes xsi:type=\"LineAttributes\"><Color red=\"256\" green=\"0\" blue=\"0\"/></LineAttributes>"
  "<LineAttributes xsi:type=\"LineAttributes\"><Color red=\"+1\"/></LineAttributes>"
  "<LineAttributes lineType=\"solid\"/>"
  "<LineAttributes xsi:type=\"PointAttributes\"/>"
  "<LineAttributes xsi:type=\"LineAttributes\" symbol=\"star\"/>"
  "<SurfaceAttributes xsi:type=\"SurfaceAttributes\"/>"
  "<SurfaceAttributes xsi:type=\"SurfaceAttributes\"><Color/><Color/></SurfaceAttributes>"
  "<GeneralAttributes xsi:type=\"GeneralAttributes\" visible=\"yes\"/>"
  "<GeneralAttributes xsi:type=\"GeneralAttributes\"><Color/></GeneralAttributes>"
  "<PointAttributes symbol=\"circle\"/>"
  "<PointAttributes><Color red=\"1\" green=\"2\" blue=\"3\" alpha=\"4\"/></PointAttributes>"
  "<PointAttributes><Color alpha=\"4\"/></PointAttributes>"
)
for stray in "${strays[@]}"; do
  echo "<Scene $xsi>$stray</Scene>" >"$work/stray.xml"
  if xmllint --noout --schema "$schema" "$work/stray.xml" 2>/dev/null; then
    echo "the schema accepts a stray element: $stray" >&2
    exit 1
  fi
done
echo "the schema refuses all ${#strays[@]} stray elements"
