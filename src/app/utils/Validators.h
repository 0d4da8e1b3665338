#pragma once

#include <QString>

namespace velqor {

// Whether `text`, trimmed and lower-cased, is an http, https or ftp address
// with a dotted host name (last label of two or more letters) or a dotted
// quad. Everything after the host is accepted up to the end of the line.
bool isUrl(const QString& text);

// Whether `text` (not trimmed) is a decimal port number from 1 to 65535,
// without sign or leading zero.
bool isPort(const QString& text);

}  // namespace velqor
