# The program's folder and the data it finds there: the one list of what ships
# with hobbelstane. The build puts each piece beside the program in
# HB_PROGRAM_DIR (src/app's build folder, where make run starts it), and
# "cmake --install" copies the program with the same layout into
# HB_INSTALL_PROGRAM_DIR under the prefix, with bin/hobbelstane pointing at it:
# the program finds its data beside its own file, so the folder travels whole.
#
#   hbbits.xml                 the stock bit library (read from the working folder,
#                              which start-up sets to this folder)
#   hb_occt.so                 the curve kernel module
#   data/surfaces.mpn          the surface collection (drawn by hb-appdata)
#   data/materials.src         the laser materials' source table (hb-appdata)
#   data/*.pp                  the machine definitions for G-code output
#   data/01_Basic/             the basic pattern library (drawn by hb-basiclibrary)
#   data/.basic_library_installed  its marker (installed copies only; the
#                              program writes it in the build folder)
#   woods1/*.jpg               the wood textures, Pine_Natural.jpg the default (hb-appdata)
#   fonts/                     the fonts from Debian's packages (copied by src/text)
#   templates/                 the shipped templates (drawn by hb-templates)
#   samples/SampleSign.dxf     the DXF import's sample drawing (written by hb-dxfsample)
#   samples/*.stl              the sample models of the 3-D import (drawn by hb-samples)
include(GNUInstallDirs)

# The program's name on the desktop: its desktop entry, metainfo and windows
# (src/app/desktop).
set(HB_APP_ID com.hobbelstane.Hobbelstane)

set(HB_PROGRAM_DIR ${CMAKE_BINARY_DIR}/src/app)
set(HB_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/hobbelstane)

# Files copied as they are from the source tree: SOURCE and its place in the
# program's folder, pairwise.
set(HB_SHIPPED_COPIES
  ${PROJECT_SOURCE_DIR}/src/bits/hbbits.xml hbbits.xml)
set(HB_SHIPPED_MACHINES Generic_Inch_G-code Generic_Metric_G-code LinuxCNC GRBL_1.1 Mach3_and_Mach4)
foreach(_machine ${HB_SHIPPED_MACHINES})
  list(APPEND HB_SHIPPED_COPIES ${PROJECT_SOURCE_DIR}/src/app/data/machines/${_machine}.pp data/${_machine}.pp)
endforeach()

# Files the build draws in place (src/app's data programs).
set(HB_SHIPPED_DRAWN data/surfaces.mpn data/materials.src)
set(HB_SHIPPED_WOODS Pine_Natural Maple_Natural Cherry_Natural Walnut_Oiled)
foreach(_wood ${HB_SHIPPED_WOODS})
  list(APPEND HB_SHIPPED_DRAWN woods1/${_wood}.jpg)
endforeach()

# The folder of the basic pattern library, drawn whole.
set(HB_SHIPPED_BASIC_LIBRARY data/01_Basic)
set(HB_SHIPPED_BASIC_LIBRARY_MARKER data/.basic_library_installed)

# The fonts shipped with the program, from Debian's packages under the OFL or
# the Apache licence, copied into "fonts". A package that is missing only
# leaves its fonts out.
set(HB_SHIPPED_FONTS
  /usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf
  /usr/share/fonts/truetype/open-sans/OpenSans-Bold.ttf
  /usr/share/fonts/truetype/open-sans/OpenSans-Italic.ttf
  /usr/share/fonts/truetype/open-sans/OpenSans-BoldItalic.ttf
  /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf
  /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf
  /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Italic.ttf
  /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-BoldItalic.ttf
  /usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Regular.ttf
  /usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Bold.ttf
  /usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf
  /usr/share/fonts/opentype/ebgaramond/EBGaramond12-Italic.otf
  /usr/share/fonts/opentype/ebgaramond/EBGaramond12-Bold.otf
  /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
  /usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf
  /usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf
  /usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf
  /usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf)

# The shipped templates, drawn whole by hb-templates into "templates" beside
# the data folder: signs with their manifests and pictures, one packed, and a
# design built to order (a manifest and a picture).
set(HB_SHIPPED_TEMPLATES
  templates/Sign/welcome.tvt
  templates/Sign/house-number.tvn templates/Sign/house-number.json templates/Sign/house-number.png
  templates/Plaques/ripple-plaque.tvn templates/Plaques/ripple-plaque.json templates/Plaques/ripple-plaque.png
  templates/Fence/garden-fence.json templates/Fence/garden-fence.png)

# The DXF import's sample drawing, written by hb-dxfsample into "samples" beside the program.
set(HB_SHIPPED_SAMPLES samples/SampleSign.dxf)

# The sample models of the 3-D import start screen, drawn by hb-samples: one
# to slice, and a dragster body ("co2" in its name marks the dragster's).
set(HB_SHIPPED_SAMPLE_MODELS samples/rocket.stl samples/co2_racer.stl)

# What start-up cannot run without: missing, the program says so and ends.
set(HB_REQUIRED_DATA hbbits.xml data/surfaces.mpn woods1/Pine_Natural.jpg)
