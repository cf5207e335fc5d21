# Sourced by the benches that run ImageMagick: magick_policy FOLDER writes a policy into FOLDER
# that lifts the distribution's caps (16K pixels a side, 256 MiB), since the composites are larger,
# and points ImageMagick at it.
magick_policy() {
    export MAGICK_CONFIGURE_PATH=$1
    mkdir -p "$MAGICK_CONFIGURE_PATH"
    cat >"$MAGICK_CONFIGURE_PATH/policy.xml" <<'POLICY'
<policymap>
  <policy domain="resource" name="width" value="1MP"/>
  <policy domain="resource" name="height" value="1MP"/>
  <policy domain="resource" name="area" value="1GP"/>
  <policy domain="resource" name="memory" value="2GiB"/>
  <policy domain="resource" name="map" value="2GiB"/>
  <policy domain="resource" name="disk" value="4GiB"/>
</policymap>
POLICY
}
