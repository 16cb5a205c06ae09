# Writes the AppStream data from its template, with the project's web links
# when it has them.
#   cmake -DIN=<template> -DOUT=<file> [-DHOMEPAGE=<url>] [-DSCREENSHOT=<url>] -P metainfo.cmake
# A screenshot in AppStream data must be a web address (the validator
# refuses a file path): with no SCREENSHOT the data carries none. The image
# to publish there is docs/screenshot.png, taken from the real program.
set(links "")
if(HOMEPAGE)
  string(APPEND links "  <url type=\"homepage\">${HOMEPAGE}</url>\n")
endif()
if(SCREENSHOT)
  string(APPEND links
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>La fenêtre de Trazolo pendant un tracé</caption>\n"
    "      <image type=\"source\">${SCREENSHOT}</image>\n"
    "    </screenshot>\n"
    "  </screenshots>\n")
endif()
string(REGEX REPLACE "\n$" "" TRAZOLO_WEB_LINKS "${links}")
configure_file(${IN} ${OUT} @ONLY)
