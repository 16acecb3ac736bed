#!/usr/bin/env bash
# Fetches the bundled fonts (never committed) from their npm packages into build/polices.
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
dest="$racine/build/polices"
voulues=(Figtree_400Regular.ttf Figtree_600SemiBold.ttf Figtree_800ExtraBold.ttf BowlbyOne_400Regular.ttf)

manque=0
for f in "${voulues[@]}" DejaVuSans.ttf; do [ -s "$dest/$f" ] || manque=1; done
[ "$manque" = 0 ] && exit 0

mkdir -p "$dest"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$tmp" && npm pack --silent @expo-google-fonts/figtree@0.4.1 @expo-google-fonts/bowlby-one@0.4.1 >/dev/null)
for tgz in "$tmp"/*.tgz; do tar -xzf "$tgz" -C "$tmp" --wildcards '*.ttf'; done
for f in "${voulues[@]}"; do
  src=$(find "$tmp" -name "$f" | head -n 1)
  [ -n "$src" ] || { echo "Police introuvable dans le paquet : $f" >&2; exit 1; }
  cp "$src" "$dest/$f"
done
# Fixed fallback for the glyphs the bundled fonts lack (narrow and thin spaces, zero width space).
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$dest/DejaVuSans.ttf"
echo "Polices prêtes dans $dest"
