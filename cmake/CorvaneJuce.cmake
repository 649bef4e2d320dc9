# JUCE is compiled once into corvane_juce, a static library that every other
# target links; no executable recompiles the modules.
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(CORVANE_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
pkg_check_modules(CORVANE_SYSLIBS REQUIRED IMPORTED_TARGET alsa jack freetype2 fontconfig libcurl libpng libjpeg zlib)

add_library(corvane_juce STATIC)
target_link_libraries(corvane_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_cryptography
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::CORVANE_CODECS
        PkgConfig::CORVANE_SYSLIBS
        Threads::Threads
        ${CMAKE_DL_LIBS})
find_package(Threads REQUIRED)

set(CORVANE_JUCE_DEFINITIONS
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_JACK=1
    JUCE_ALSA=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_VST=0
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_CAMERA=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_DARK_SPLASH_SCREEN=1
    JUCE_PROJECT_NAME="Corvane"
    JUCE_JACK_CLIENT_NAME="${PROJECT_NAME}")

target_compile_definitions(corvane_juce PUBLIC ${CORVANE_JUCE_DEFINITIONS}
    $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1>
    $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)

# The module headers are reached through the INTERFACE targets' include paths;
# re-export them so that linking corvane_juce is enough for every user.
foreach(module juce_core juce_events juce_data_structures juce_graphics juce_gui_basics
        juce_gui_extra juce_audio_basics juce_audio_devices juce_audio_formats
        juce_audio_processors juce_audio_utils juce_cryptography)
    get_target_property(module_includes juce::${module} INTERFACE_INCLUDE_DIRECTORIES)
    if(module_includes)
        target_include_directories(corvane_juce SYSTEM PUBLIC ${module_includes})
    endif()
    target_compile_definitions(corvane_juce PUBLIC JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()

# Plug-in hosting calls plug-ins' VST3 interfaces, whose type information lives in
# the plug-in (hidden there): the undefined-behaviour sanitizer's vptr check cannot
# follow it and reports every such call.
if(CORVANE_SANITIZE_ADDRESS)
    set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors.cpp"
        PROPERTIES COMPILE_OPTIONS "-fno-sanitize=vptr")
endif()
