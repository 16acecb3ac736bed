// Whether a picture file holds its whole picture, as its own structure says. Some decoders fill what
// a cut file lacks (JPEG and GIF with grey or the last colours, BMP with black) and report no error;
// this tells such a file from a whole one before it is accepted.
#pragma once

#include <QByteArrayView>

namespace moteur {

// `format` as QImageReader names it ("jpeg", "gif", "bmp"). True when the file reaches its end as its
// structure says (a JPEG its end marker, a GIF its trailer or the end of a whole frame, an uncompressed
// BMP every row), and for the other formats, whose decoders refuse a cut file themselves.
bool imageEntiere(QByteArrayView octets, QByteArrayView format);

} // namespace moteur
