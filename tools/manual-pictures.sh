#!/usr/bin/env bash
# Takes the manual's pictures from the program: the widget tests that show
# every work frame in German, English and French save their pictures, and
# the ones the manuals show are copied to data/manual/pictures/<De|En|Fr>/.
# Run it after a change to a window the manual shows, then commit the
# pictures with it.
#   tools/manual-pictures.sh [BUILD-DIR]      (default: build)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${1:-$ROOT/build}
cmake --build "$BUILD" --target test_lang_ui
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
TAMRIX_SCREENSHOT_DIR="$shots" QT_QPA_PLATFORM=offscreen \
  "$BUILD/tests/test_lang_ui" --gtest_filter='*WorkFramesShowTheirTextsWhole*:*DialogsShowTheirTextsWhole*' >/dev/null
# The main window with the parameter overlay, the text, date and graphic
# editors, the parameter page, the preview with its panels, the printer and
# service frames, and every window of its own (named by object name).
pictures=(group-ParameterX edit-object0 edit-object1 edit-object2 edit-page4 preview printer service
          FormInfo FormRapport FormServiceDatum FormServiceZeit FormServiceDrava20 FormServiceDruckqualitaetInfo
          FormServiceEinlauf FormServiceGeschwindigkeit FormServiceKommunikation FormServiceModusTamrix20
          FormServiceRichtung Form_DruckerUploadGruppe Form_Font Form_Paint TForm_FirmwareLoader10)
for language in De En Fr; do
  mkdir -p "$ROOT/data/manual/pictures/$language"
  for name in "${pictures[@]}"; do
    cp "$shots/$name-$language.png" "$ROOT/data/manual/pictures/$language/$name.png"
  done
done
echo "manual-pictures.sh: ${#pictures[@]} pictures in each of data/manual/pictures/De, En, Fr"
