#pragma once

#include <QString>

// A tooltip showing `text` exactly as it is. Qt renders a tooltip as rich text whenever it looks
// like markup, so a file name or a person's name from outside ("<b>", "a & b") would be
// interpreted; this one is always markup that shows the text literally: spaces and line feeds kept,
// a long text wrapped at a reading width, never wider than the screen. Empty stays empty (no tooltip).
QString plainToolTip(const QString &text);
