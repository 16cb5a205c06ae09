#pragma once

#include <functional>
#include <optional>
#include <string>

namespace trazolo {

// A moment on the local clock, read by the caller: the core has no clock.
struct LocalMinute {
    int year = 0;
    int month = 0; // 1 to 12
    int day = 0;   // 1 to 31
    int hour = 0;  // 0 to 23
    int minute = 0;
};

// Whether a file of that name is in the pictures folder already.
using NameTaken = std::function<bool(const std::string& fileName)>;

// How far the numbering goes before giving up: far beyond what anyone saves
// in one minute, and a bound on the folder look-ups when `taken` says yes to
// everything (a folder that cannot be read).
inline constexpr int kMaxDrawingNumber = 999;

// The file name (no folder) under which the switch user's untitled drawing
// is saved: « Dessin du 18-12-2026 à 10 h 32.bmp », then « ... (2).bmp »,
// « ... (3).bmp »... for the first name not taken. None when every number up
// to kMaxDrawingNumber is taken. `taken` is called at once, in that order,
// and never kept.
std::optional<std::string> untitledDrawingName(const LocalMinute& when, const NameTaken& taken);

} // namespace trazolo
