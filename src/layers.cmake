# The folders of src/ as layers, bottom first, and the folders each includes from
# directly. A folder may include from these and, through them, from what they use;
# never from a folder above it. src/CMakeLists.txt links the folder libraries by this
# table, so an include against it does not build; tests/layers checks every include.
set(KESTRANE_LAYERS memory engine host preview_protocol params render ui entry)
set(KESTRANE_LAYER_USES_memory "")
set(KESTRANE_LAYER_USES_engine memory)
set(KESTRANE_LAYER_USES_host memory)
set(KESTRANE_LAYER_USES_preview_protocol "")
set(KESTRANE_LAYER_USES_params host)
set(KESTRANE_LAYER_USES_render engine host params preview_protocol)
set(KESTRANE_LAYER_USES_ui render)
set(KESTRANE_LAYER_USES_entry ui)

# KESTRANE_LAYER_REACH_<folder>: every folder it may include from, directly or through
# the folders it uses.
foreach(layer IN LISTS KESTRANE_LAYERS)
    set(KESTRANE_LAYER_REACH_${layer} "")
    foreach(used IN LISTS KESTRANE_LAYER_USES_${layer})
        list(APPEND KESTRANE_LAYER_REACH_${layer} ${used} ${KESTRANE_LAYER_REACH_${used}})
    endforeach()
    list(REMOVE_DUPLICATES KESTRANE_LAYER_REACH_${layer})
endforeach()
