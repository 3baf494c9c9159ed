#pragma once

#include <stdexcept>

// The two ways an edit can fail, kept apart because they end the tool with different statuses:
// a file whose structure cannot be followed is not an image we can turn, while a valid image whose
// new orientation cannot be stored (a segment would outgrow its length field) is a failed write.
class MalformedImage : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class ImageWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
