#pragma once

#include "bitmap.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <map>
#include <vector>
#include <string>

namespace trazolo::test {

// A file of the shared picture test data, e.g. testData("bmp/good/pal8.bmp").
std::string testData(const std::string& relative);

// The French message a call throws as trazolo::Exception; "" when it does not throw.
std::string messageOf(const std::function<void()>& call);

// What a call throws as PictureRefused: the message and the check that
// fired; both "" when it throws nothing (a plain Exception has no reason).
struct Refusal {
    std::string message;
    std::string reason;
};
Refusal refusalOf(const std::function<void()>& call);

// Every pixel of `picture` equals the opaque pixels of `reference`, each
// channel within `tolerance`; pixels the reference leaves fully transparent
// are not compared.
::testing::AssertionResult samePixels(const Bitmap& picture, const QImage& reference, int tolerance = 0);

// A bitmap from rows of characters, each character a colour of `legend`.
Bitmap bitmapFromRows(const std::vector<std::string>& rows, const std::map<char, Colour>& legend);

// A folder of its own under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string path(const std::string& name) const { return folder_ + "/" + name; }

private:
    std::string folder_;
};

std::string readText(const std::string& path);
void writeText(const std::string& path, const std::string& content);

} // namespace trazolo::test
