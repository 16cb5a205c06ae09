# The program icon in the hicolor theme: every size rendered at build time
# from the one pixel-art file by the pictures library (trazolo_icon_pngs),
# and the SVG of its pixels as the scalable one.
if(TARGET trazolo_icon_pngs AND TRAZOLO_ICON_PNG_DIR)
  foreach(size ${TRAZOLO_ICON_SIZES})
    install(FILES ${TRAZOLO_ICON_PNG_DIR}/${size}/trazolo.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  install(FILES ${TRAZOLO_ICON_PNG_DIR}/scalable/trazolo.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
else()
  message(STATUS "No icon renderings: the install carries no icon")
endif()
