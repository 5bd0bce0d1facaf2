# Writes the offline worker (sw.js) for the site in SITE: the list of files it caches and a
# cache name made from their contents, so that every new build replaces the cached copy whole.
set(files index.html kobi.js kobi.wasm kobi.data manifest.webmanifest kobi_icon_180.png kobi_icon_192.png kobi_icon_512.png)
set(all "")
set(quoted "'./'")
foreach(f IN LISTS files)
  file(SHA256 ${SITE}/${f} h)
  string(APPEND all "${h}")
  string(APPEND quoted ", '${f}'")
endforeach()
string(SHA256 KOBI_SITE_HASH "${all}")
string(SUBSTRING ${KOBI_SITE_HASH} 0 16 KOBI_SITE_HASH)
set(KOBI_SITE_FILES ${quoted})
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
