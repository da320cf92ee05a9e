#pragma once

#include <QByteArray>
#include <QImage>

#include <stdexcept>

// Decodes JPEG data with libjpeg. Corrupt or truncated data raises
// JpegError with libjpeg's own explanation; it never ends the program.
class JpegError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

QImage decodeJpeg(const QByteArray& data);
