# Finishes the site in SITE after each link: brotli copies of the code and page files where they
# shrink (the data packages get theirs from pack.py), and the offline worker (sw.js) with the list
# of files it caches (the page's, and the data files listed in DATA) and a cache name made from
# their contents, so that every new build replaces the cached copy whole.
set(files index.html kobi.js kobi.wasm manifest.webmanifest kobi_icon_180.png kobi_icon_192.png kobi_icon_512.png
    kobi_icon_maskable.png)
file(STRINGS ${DATA} data_files)
list(APPEND files ${data_files})
foreach(f index.html kobi.js kobi.wasm manifest.webmanifest)
  execute_process(COMMAND ${BROTLI} -f -q 11 -o ${SITE}/${f}.br ${SITE}/${f} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "brotli could not compress ${SITE}/${f}")
  endif()
endforeach()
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
