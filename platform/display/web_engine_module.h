// The entry points of the browser engine's module (`quonvale-web.so`), which
// the program loads when a pane first loads a page
// (platform/display/web_engine_gtk.h). The module is built from this tree
// with the same compiler and options as the program, so the two share the
// client's C++ types; the module finds the program's own code (the loop, the
// pictures, the text conversions) among the symbols the program exports.
#pragma once

#include "platform/display/web_engine_gtk.h"

extern "C" {
// Makes the engine, not open yet (it opens at the first page of one of its
// views). Never null.
qv::WebEngine* QvWebEngineMake(qv::EventLoop* loop, const qv::WebEngineOptions* options);
// What an engine the module made has open.
qv::WebEngineState QvWebEngineState(const qv::WebEngine* engine);
}

namespace qv {
using WebEngineMakeFn = decltype(&QvWebEngineMake);
using WebEngineStateFn = decltype(&QvWebEngineState);
inline constexpr char kWebEngineMakeSymbol[] = "QvWebEngineMake";
inline constexpr char kWebEngineStateSymbol[] = "QvWebEngineState";
}  // namespace qv
