# Build settings of the generated configuration (src/config).
set(ORVANE_SEARCH_IMAGE_HOST "images.search.orvane.app" CACHE STRING "Host of the web-search service's images")
set(ORVANE_SEARCH_THUMBNAIL_HOST "thumbs.search.orvane.app" CACHE STRING "Parent host of the search thumbnail hosts")
# Base64 of the minisign public-key file that update packages are signed against. Only the
# public half lives in the tree; the secret key stays with whoever signs releases.
set(ORVANE_UPDATE_PUBKEY
  "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQTIxQUJBOUVGODBCRjk2OApSV1JvK1F2NG5yb2FvbjBDNlhJWk5kOENha3BZWDVaVVB3TG10ODVuUmxtWFFFQlhaMDIrQ2pBOAo="
  CACHE STRING "Update signing public key (Base64 of a minisign public-key file)")

target_compile_definitions(orvane_config PRIVATE
  ORVANE_SEARCH_IMAGE_HOST="${ORVANE_SEARCH_IMAGE_HOST}"
  ORVANE_SEARCH_THUMBNAIL_HOST="${ORVANE_SEARCH_THUMBNAIL_HOST}"
  ORVANE_UPDATE_PUBKEY="${ORVANE_UPDATE_PUBKEY}")
# The updater checks packages against the same key.
target_compile_definitions(orvane_updater PRIVATE ORVANE_UPDATE_PUBKEY="${ORVANE_UPDATE_PUBKEY}")
