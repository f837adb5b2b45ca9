# Renders the icon's artwork (data/icons/twosets.svg) to PNGs at build time with rsvg-convert
# (librsvg2-bin, librsvg2-tools, librsvg, librsvg on Homebrew).
find_program(TWOSETS_RSVG_CONVERT rsvg-convert REQUIRED)
set(TWOSETS_ICON_SVG ${PROJECT_SOURCE_DIR}/data/icons/twosets.svg)

# Adds the build rule for the square PNG of SIZE pixels at OUTPUT.
function(twosets_render_icon size output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${TWOSETS_RSVG_CONVERT} --width=${size} --height=${size} --format=png
      --output=${output} ${TWOSETS_ICON_SVG}
    DEPENDS ${TWOSETS_ICON_SVG}
    COMMENT "Rendering the ${size} px icon"
    VERBATIM)
endfunction()
