#!/usr/bin/env bash
# Re-imports the committed tiles from Debian's crawl source package: fetches the
# orig tarball once into a temporary folder outside the repository, checks its
# sha256, and normalises every tile listed in assets/tiles/PROVENANCE.tsv.
# Only needed to change the set of tiles; normal builds use the committed files.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="${TMPDIR:-/tmp}/vorrak-tile-import"
sum=5a6be168f8888b84bdb199184ca20bd8636f77ba7e9e0124ebee8850092f2f47
tarball="$work/dl/crawl_0.28.0.orig.tar.xz"
mkdir -p "$work/parts" "$work/lists/partial" "$work/dl"
if ! echo "$sum  $tarball" | sha256sum -c --status - 2>/dev/null; then
  sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$work/parts/debian-src.sources"
  opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/parts" -o "Dir::State::Lists=$work/lists")
  apt-get "${opts[@]}" update >/dev/null
  # The Debian part of the source package may fail to download; only the orig tarball matters.
  (cd "$work/dl" && apt-get "${opts[@]}" source --download-only crawl >/dev/null 2>&1 || true)
  echo "$sum  $tarball" | sha256sum -c -
fi
tar xJf "$tarball" -C "$work" stone_soup-0.28.0/source/rltiles
cmake --build "$root/build/release" --target vorrak_assetbuild
"$root/build/release/tools/vorrak_assetbuild" import "$root/assets/tiles/PROVENANCE.tsv" \
  "$work/stone_soup-0.28.0/source/rltiles" "$root/assets/tiles" "$root/assets/denylist.txt"
echo "Imported into assets/tiles; run the build and look at build/release/contact-sheets/."
