#!/usr/bin/env bash
# korvane2-windows-i686.zip, what a JV-Link user downloads: korvane2-cli.exe, jvsim.exe, the
# manual (Korvane2.pdf) and はじめに.txt (what to install, the first import, a race day, where the
# files go), all in one folder "Korvane2". The programs come from the Windows cross build
# (KORVANE_WIN_BUILD, default build/windows, configured as scripts/test-windows.sh does when
# missing), the manual from the Linux build (KORVANE_TEST_BUILD, default build/test, target
# manual: it needs Qt). The zip is written to KORVANE_PACKAGE_OUT (default build/package); its
# path is printed on the last line. Text files are CP932 with CR LF, as Notepad reads them.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${KORVANE_WIN_BUILD:-build/windows}
LINUX_BUILD=${KORVANE_TEST_BUILD:-build/test}
OUT=${KORVANE_PACKAGE_OUT:-build/package}
say() { echo "package-windows: $*" >&2; }

LAUNCHER=()
command -v ccache >/dev/null && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ ! -f "$BUILD/build.ninja" ]; then
  SQLITE_SRC=$(scripts/sqlite-amalgamation.sh | tail -1)
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
    -DKORVANE_SQLITE_AMALGAMATION="$SQLITE_SRC" "${LAUNCHER[@]}" >/dev/null
fi
cmake --build "$BUILD" -j2 --target korvane2-cli jvsim >&2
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
cp "$BUILD/src/cli/korvane2-cli.exe" "$BUILD/src/sim/jvsim.exe" "$DIR/"
cp "$PDF" "$DIR/Korvane2.pdf"
sed 's/$/\r/' <<'TEXT' | iconv -f UTF-8 -t CP932 >"$DIR/はじめに.txt"
Korvane2 コマンドライン版（Windows 32ビット）

■ 用意するもの
1. JV-Link（JRA-VAN Data Lab. の会員向けソフト）をインストールしてください。
2. サービスキーを登録します。コマンドプロンプトでこのフォルダに移り、
     korvane2-cli jvlink-settings
   と入力すると JV-Link の設定画面が開きます。サービスキーはそこで入力します。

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
