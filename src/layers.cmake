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
