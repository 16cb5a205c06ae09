# The program icon in the hicolor theme, rendered from the same pixel art the
# window uses. Until that art exists the install simply has no icon.
set(TRAZOLO_ICON_ART "${PROJECT_SOURCE_DIR}/src/app/pictures/icon/trazolo.xpm")
set(TRAZOLO_ICON_SIZES 32 64 128 256)

if(EXISTS ${TRAZOLO_ICON_ART})
  add_executable(trazolo_icon_png icon_png.cpp)
  target_link_libraries(trazolo_icon_png PRIVATE Qt6::Gui)
  set(icon_pngs)
  foreach(size IN LISTS TRAZOLO_ICON_SIZES)
    set(png "${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/trazolo.png")
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}
      COMMAND trazolo_icon_png ${TRAZOLO_ICON_ART} ${png} ${size}
      DEPENDS trazolo_icon_png ${TRAZOLO_ICON_ART}
      VERBATIM)
    list(APPEND icon_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(trazolo_icons ALL DEPENDS ${icon_pngs})
else()
  message(STATUS "No icon art at ${TRAZOLO_ICON_ART}: the install carries no icon")
endif()
