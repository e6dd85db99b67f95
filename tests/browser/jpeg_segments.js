'use strict';
// Byte-level JPEG helpers for the browser test: a photograph given a DateTime of our
// choosing, and the frame size a JPEG file declares.

// Markers that stand alone, without a length field.
function isStandalone(marker) {
  return marker === 0x01 || (marker >= 0xd0 && marker <= 0xd9);
}

// The marker segments before the first scan, as {marker, start, end} byte ranges, and
// the offset where the scan begins. Throws on anything that is not a JPEG header.
function headerSegments(bytes) {
  if (bytes.length < 4 || bytes[0] !== 0xff || bytes[1] !== 0xd8) throw new Error('not a JPEG file');
  const segments = [];
  let pos = 2;
  for (;;) {
    if (pos + 4 > bytes.length || bytes[pos] !== 0xff) throw new Error(`no marker at byte ${pos}`);
    const marker = bytes[pos + 1];
    if (marker === 0xff) { pos += 1; continue; }  // fill byte before a marker
    if (isStandalone(marker)) { pos += 2; continue; }
    const end = pos + 2 + bytes.readUInt16BE(pos + 2);
    if (end > bytes.length) throw new Error(`segment at byte ${pos} runs past the file`);
    segments.push({ marker, start: pos, end });
    if (marker === 0xda) return { segments, scanStart: pos };
    pos = end;
  }
}

// An APP1 segment holding a little-endian Exif block whose IFD0 has one entry:
// DateTime (0x0132, ASCII) with the given text.
function exifDateTimeSegment(dateTime) {
  const text = Buffer.from(`${dateTime}\0`, 'latin1');
  const entries = 1;
  const valueOffset = 8 + 2 + 12 * entries + 4;  // TIFF header, count, entries, next-IFD link
  const tiff = Buffer.alloc(valueOffset + text.length);
  tiff.write('II', 0, 'latin1');
  tiff.writeUInt16LE(42, 2);
  tiff.writeUInt32LE(8, 4);           // IFD0 right after the header
  tiff.writeUInt16LE(entries, 8);
  tiff.writeUInt16LE(0x0132, 10);     // DateTime
  tiff.writeUInt16LE(2, 12);          // ASCII
  tiff.writeUInt32LE(text.length, 14);
  tiff.writeUInt32LE(valueOffset, 18);
  tiff.writeUInt32LE(0, 22);          // no IFD1
  text.copy(tiff, valueOffset);
  const body = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), tiff]);
  if (body.length + 2 > 0xffff) throw new Error('DateTime too long for one segment');
  const head = Buffer.from([0xff, 0xe1, 0, 0]);
  head.writeUInt16BE(body.length + 2, 2);
  return Buffer.concat([head, body]);
}

// The photograph with every APP1 segment it had removed and a new Exif APP1 holding
// only the given DateTime placed right after the start-of-image marker, where the
// gallery's EXIF reader looks first. Image data are kept byte for byte.
function withDateTime(jpeg, dateTime) {
  const { segments } = headerSegments(jpeg);
  const parts = [jpeg.subarray(0, 2), exifDateTimeSegment(dateTime)];
  let copied = 2;
  for (const s of segments) {
    if (s.marker !== 0xe1) continue;
    parts.push(jpeg.subarray(copied, s.start));
    copied = s.end;
  }
  parts.push(jpeg.subarray(copied));
  return Buffer.concat(parts);
}

// Width and height from the first start-of-frame segment.
function frameSize(jpeg) {
  const { segments } = headerSegments(jpeg);
  const isFrame = (m) => m >= 0xc0 && m <= 0xcf && m !== 0xc4 && m !== 0xc8 && m !== 0xcc;
  const sof = segments.find((s) => isFrame(s.marker));
  if (!sof || sof.end - sof.start < 9) throw new Error('no frame header');
  return { width: jpeg.readUInt16BE(sof.start + 7), height: jpeg.readUInt16BE(sof.start + 5) };
}

module.exports = { withDateTime, frameSize };
