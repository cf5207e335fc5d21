# Sourced by the join benches after common.sh: ImageMagick, the peer the joins are measured
# against (the bench installs it; the program never needs it), with a policy that lets it make
# pictures past the distribution's cap of 16K pixels a side.
if ! [ -x /usr/bin/convert ] || ! [ -x /usr/bin/montage ] || ! command -v compare >/dev/null; then
    apt-get install -y imagemagick >/dev/null
fi
mkdir -p "$work/policy"
cat > "$work/policy/policy.xml" <<'POLICY'
<policymap>
  <policy domain="resource" name="width" value="1MP"/>
  <policy domain="resource" name="height" value="1MP"/>
  <policy domain="resource" name="area" value="1GP"/>
  <policy domain="resource" name="memory" value="2GiB"/>
  <policy domain="resource" name="map" value="2GiB"/>
  <policy domain="resource" name="disk" value="4GiB"/>
</policymap>
POLICY
export MAGICK_CONFIGURE_PATH=$work/policy
