# shotnote's icon, drawn once as packaging/common/shotnote.svg and rendered when the programs
# are built: into the PNG sizes of the freedesktop icon theme (hicolor), which the Linux
# install puts beside the SVG, and on Windows into the icon of the programs and of their setup
# program. rsvg-convert (librsvg2-bin) renders it; icotool (icoutils) makes the Windows icon.
set(SHOTNOTE_ICON_SVG ${PROJECT_SOURCE_DIR}/packaging/common/shotnote.svg)
set(SHOTNOTE_ICON_FOLDER ${CMAKE_BINARY_DIR}/icons)
# The sizes that the desktops look up in a theme's fixed-size folders.
set(SHOTNOTE_ICON_SIZES 16 22 24 32 48 64 128 256)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

set(SHOTNOTE_ICON_PNGS)
foreach(size IN LISTS SHOTNOTE_ICON_SIZES)
  set(folder ${SHOTNOTE_ICON_FOLDER}/hicolor/${size}x${size}/apps)
  add_custom_command(
    OUTPUT ${folder}/shotnote.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} --output=${folder}/shotnote.png
            ${SHOTNOTE_ICON_SVG}
    DEPENDS ${SHOTNOTE_ICON_SVG}
    COMMENT "Rendering shotnote's icon at ${size} px")
  list(APPEND SHOTNOTE_ICON_PNGS ${folder}/shotnote.png)
endforeach()

if(WIN32)
  # Windows draws the small sizes from images of their own; the 256 px one is kept as PNG, the
  # form in which Windows reads an icon that large.
  find_program(ICOTOOL icotool REQUIRED)
  set(SHOTNOTE_WINDOWS_ICON ${SHOTNOTE_ICON_FOLDER}/shotnote.ico)
  set(small_sizes)
  foreach(size 16 24 32 48)
    list(APPEND small_sizes ${SHOTNOTE_ICON_FOLDER}/hicolor/${size}x${size}/apps/shotnote.png)
  endforeach()
  add_custom_command(
    OUTPUT ${SHOTNOTE_WINDOWS_ICON}
    COMMAND ${ICOTOOL} --create --output=${SHOTNOTE_WINDOWS_ICON} ${small_sizes}
            --raw=${SHOTNOTE_ICON_FOLDER}/hicolor/256x256/apps/shotnote.png
    DEPENDS ${SHOTNOTE_ICON_PNGS}
    COMMENT "Making the Windows icon")
  add_custom_target(icons ALL DEPENDS ${SHOTNOTE_WINDOWS_ICON})
else()
  add_custom_target(icons ALL DEPENDS ${SHOTNOTE_ICON_PNGS})
endif()
