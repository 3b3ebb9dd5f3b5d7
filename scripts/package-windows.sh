#!/usr/bin/env bash
# korvane2-windows-i686.zip, what a JV-Link user downloads, all in one folder "Korvane2": the
# workbench window korvane2.exe, the command line korvane2-cli.exe (with its PDF module
# korvane2-pdf.dll), the simulator jvsim.exe, the Qt and compiler runtime DLLs they load and the
# Qt plug-ins (platforms, styles; the DLLs found by following the programs' DLL imports),
# Qt's Japanese texts (translations/qtbase_ja.qm, the file the Linux build uses), the IPA fonts
# as the fallback where the Windows Japanese fonts are missing (fonts/), the manual
# (Korvane2.pdf), はじめに.txt (what to install, the first import, a race day, where the files go)
# and the licences (licenses/: Qt's, the fonts', the compiler runtime's, and the notice of this
# package). The programs come from the Windows cross build (KORVANE_WIN_BUILD, default
# build/windows, configured as scripts/test-windows.sh does when missing, on the Qt of
# scripts/build-qt-windows.sh), the manual from the Linux build (KORVANE_TEST_BUILD, default
# build/test, target manual). The zip is written to KORVANE_PACKAGE_OUT (default build/package);
# its path is printed on the last line. Text files are CP932 with CR LF, as Notepad reads them.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${KORVANE_WIN_BUILD:-build/windows}
LINUX_BUILD=${KORVANE_TEST_BUILD:-build/test}
OUT=${KORVANE_PACKAGE_OUT:-build/package}
say() { echo "package-windows: $*" >&2; }

. scripts/windows-build.sh
QT_WIN=$(scripts/build-qt-windows.sh | tail -1)
[ -f "$BUILD/build.ninja" ] || configure_windows "$BUILD" "$QT_WIN" "$(scripts/sqlite-amalgamation.sh | tail -1)"
cmake --build "$BUILD" -j2 --target korvane2 korvane2-cli korvane2-pdf jvsim >&2
if [ ! -f "$LINUX_BUILD/build.ninja" ]; then
  cmake -S . -B "$LINUX_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF "${LAUNCHER[@]}" >/dev/null
fi
cmake --build "$LINUX_BUILD" -j2 --target manual >&2
PDF=$(find "$LINUX_BUILD" -name Korvane2.pdf -print -quit)
[ -n "$PDF" ] || { say "the manual Korvane2.pdf was not built"; exit 1; }

STAGE=$(mktemp -d)
trap 'rm -rf "$STAGE"' EXIT
DIR=$STAGE/Korvane2
mkdir -p "$DIR"
cp "$BUILD/src/gui/korvane2.exe" "$BUILD/src/cli/korvane2-cli.exe" "$BUILD/src/cli/korvane2-pdf.dll" \
  "$BUILD/src/sim/jvsim.exe" "$DIR/"
cp "$PDF" "$DIR/Korvane2.pdf"
# The plug-ins Qt loads at run time: the Windows platform (and the offscreen one the print
# command draws on) and the Windows style (the printers are Qt PrintSupport's own on Windows).
for plugin in platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll; do
  if [ -f "$QT_WIN/plugins/$plugin" ]; then
    mkdir -p "$DIR/$(dirname "$plugin")"
    cp "$QT_WIN/plugins/$plugin" "$DIR/$plugin"
  elif [ "$plugin" != styles/qwindowsvistastyle.dll ]; then
    say "the Qt plug-in $plugin is missing in $QT_WIN"
    exit 1
  fi
done
# Every DLL the programs and plug-ins import that is not the system's: found in Qt's bin folder
# (the Qt DLLs and the compiler runtime beside them), followed until nothing new comes in.
imports() { i686-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
queue=("$DIR"/*.exe "$DIR"/*.dll "$DIR"/*/*.dll)
while ((${#queue[@]})); do
  f=${queue[0]}
  queue=("${queue[@]:1}")
  while read -r dll; do
    [ -f "$DIR/$dll" ] && continue
    if [ -f "$QT_WIN/bin/$dll" ]; then
      cp "$QT_WIN/bin/$dll" "$DIR/"
      queue+=("$DIR/$dll")
    fi
  done < <(imports "$f")
done
# Without their symbol tables (the Qt DLLs are built with them): a third of the size.
find "$DIR" -name '*.dll' -o -name '*.exe' | while read -r f; do i686-w64-mingw32-strip --strip-unneeded "$f"; done
mkdir -p "$DIR/translations" "$DIR/fonts" "$DIR/licenses"
QM=$(find /usr/share/qt6/translations -name qtbase_ja.qm -print -quit 2>/dev/null)
[ -n "$QM" ] || { say "qtbase_ja.qm is missing (Debian's qt6-translations-l10n)"; exit 1; }
cp "$QM" "$DIR/translations/"
FONTS=/usr/share/fonts/opentype/ipafont-gothic
cp "$FONTS/ipag.ttf" "$FONTS/ipagp.ttf" "$DIR/fonts/"
cp -r "$QT_WIN/licenses/." "$DIR/licenses/"
cp "$QT_WIN/SOURCES.txt" "$DIR/licenses/Qt-SOURCES.txt"
cp /usr/share/doc/fonts-ipafont-gothic/copyright "$DIR/licenses/IPA-fonts.txt"
cp /usr/share/common-licenses/GPL-3 "$DIR/licenses/GPL-3.0.txt"
sed 's/$/\r/' >"$DIR/licenses/NOTICE.txt" <<'TEXT'
Korvane2 for 32-bit Windows

This folder holds Korvane2 (korvane2.exe, korvane2-cli.exe, korvane2-pdf.dll, jvsim.exe) built
together with third-party components under their own licences:
- Qt 6 (qtbase: the Qt6*.dll files, plugins in platforms/ and styles/, and
  translations/qtbase_ja.qm): LGPL-3.0 / GPL-2.0 / GPL-3.0; licence texts in qtbase/.
- Qt Charts (Qt6Charts.dll): GPL-3.0 with the Qt GPL exception; licence texts in qtcharts/.
  Because the workbench links Qt Charts, this package as a whole is distributed under the terms
  of the GNU General Public License version 3 (GPL-3.0.txt).
- The GCC runtime (libstdc++-6.dll, libgcc_s_dw2-1.dll): GPL-3.0 with the GCC Runtime Library
  Exception; libwinpthread-1.dll: MIT/BSD.
- IPA fonts (fonts/ipag.ttf, fonts/ipagp.ttf): IPA Font License Agreement v1.0 (IPA-fonts.txt).
Where the sources of Qt and of the runtime come from: Qt-SOURCES.txt. SQLite, compiled into
korvane2-cli.exe, is in the public domain.
TEXT
sed 's/$/\r/' <<'TEXT' | iconv -f UTF-8 -t CP932 >"$DIR/はじめに.txt"
Korvane2（Windows 32ビット版）

■ 用意するもの
1. JV-Link をインストールしてください。
2. サービスキーを登録します。コマンドプロンプトでこのフォルダに移り、
     korvane2-cli jvlink-settings
   と入力すると JV-Link の設定画面が開きます。サービスキーはそこで入力します。

■ 画面（ワークベンチ）
   korvane2.exe をダブルクリックすると画面が開きます。このフォルダがプログラムフォルダです。
   はじめは「JVデータ取得」ボタンでセットアップデータを取り込み、日付を選んでください。
   JV-Link なしで試すときは、コマンドプロンプトで
     korvane2 --demo
   と入力します。2年分の模擬データを作って取り込み（数分かかります）、今日を開催日として
   オッズや結果が届く様子を見られます。模擬データは %LOCALAPPDATA%\korvane2-demo に置かれます。

■ はじめての取込
     korvane2-cli import --setup
   過去2年分のデータ（セットアップデータ）をダウンロードして取り込みます。時間がかかります。
   2回目からは
     korvane2-cli import
   だけで、前回の続きから取り込みます。取り込めないレコードがあったときは件数と内容を表示して
   終了コード1で終わり、前回取込日時は進めません（次回の取込で同じ期間を読み直します）。

■ 開催日
     korvane2-cli days                     取り込んだ開催日の一覧
     korvane2-cli load 20240421            その日の出馬表
     korvane2-cli analyse 20240421         全レースの比較（予想ファイルも書きます）
     korvane2-cli odds 20240421 11         11番目のレースの最新オッズ
     korvane2-cli live 20240421            当日の自動取得（オッズ・結果・発走時刻変更）
     korvane2-cli vote 20240421 11 --type TAN   投票ファイルの作成
   すべてのコマンドは korvane2-cli --help で確かめられます。

■ ファイルの置き場所
   このフォルダがプログラムフォルダです（--home フォルダ名 で別の場所も使えます。日本語の
   フォルダ名でかまいません）。設定は Korvane2.ini、取り込んだデータは DATA、過去走データは
   SEI、エラーの記録は ErrorLog.txt にあります。
   JV-Link を使わずに試すときは、シミュレーターでデータを作れます：
     jvsim --out feed --from 2024-03-01 --to 2024-04-21
   Korvane2.ini に
     [JvLink]
     Source=replay
     [JvReplay]
     FeedDir=feed
   と書くと、JV-Link の代わりに feed フォルダのデータを取り込みます。

■ 説明書
   Korvane2.pdf をご覧ください。
TEXT
mkdir -p "$OUT"
ZIP=$(cd "$OUT" && pwd)/korvane2-windows-i686.zip
rm -f "$ZIP"
(cd "$STAGE" && LC_ALL=C.UTF-8 zip -q -X -r "$ZIP" Korvane2)
say "$(unzip -l "$ZIP" | tail -1)"
echo "$ZIP"
