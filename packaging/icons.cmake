# The program icon in the hicolor theme: the 32 x 32 pixel art the window
# uses and a 256 x 256 nearest-neighbour enlargement of it, both rendered at
# build time by the pictures library (trazolo_icon_pngs).
if(TARGET trazolo_icon_pngs AND TRAZOLO_ICON_PNG_DIR)
  foreach(size 32 256)
    install(FILES ${TRAZOLO_ICON_PNG_DIR}/${size}/trazolo.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  message(STATUS "No icon renderings: the install carries no icon")
endif()
