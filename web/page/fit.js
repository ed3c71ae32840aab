// fit.js: the one rule that sizes the lesson screen to the room its window or frame leaves
// it, on a phone held either way as in a learning platform's narrow frame.
'use strict';
window.lecternFit = (function () {
  const kMaxFont = 40;    // CSS px
  const kMinFont = 7;     // below this no letter can be read: the screen pans instead
  const kPhoneFont = 12;  // below this a phone held upright is asked to turn
  const kStay = 1;        // a size this near the best stays: each change lays the screen out again

  // The largest font at which the screen's `cols` x `rows` cells fit `box` ({width, height}
  // in CSS px), a cell being `cell.w` x `cell.h` per px of font.
  const largest = (box, room) => Math.min(Math.floor(box.width / (room.cols * room.cell.w)),
                                          Math.floor(box.height / (room.rows * room.cell.h)));

  // room: {cols, rows, cell, stacked, beside, phone, upright, now}: the room for the screen
  // with the controls stacked below it and (when the window is wider than high) beside it,
  // whether the device is a phone or tablet (a coarse pointer, not the window's shape) and
  // held upright, and the font now. Returns {arrangement: 'stacked' | 'beside', size, turn}:
  // the screen's font (the screen pans where even kMinFont is too wide) and whether to ask
  // for the phone to be turned. Every column shows at any size above
  // kMinFont: a smaller font is better than a hidden column. The controls go beside the
  // screen only when that gives a larger font and the stacked one is below a phone's
  // reading size, so a window of a common shape keeps them below.
  function arrange(room) {
    let arrangement = 'stacked';
    let best = largest(room.stacked, room);
    if (room.beside && best < kPhoneFont) {
      const beside = largest(room.beside, room);
      if (beside > best) {
        arrangement = 'beside';
        best = beside;
      }
    }
    let size = Math.min(kMaxFont, Math.max(kMinFont, best));
    if (room.now <= size && room.now >= size - kStay && room.now >= kMinFont) size = room.now;
    return { arrangement, size, turn: room.phone && room.upright && size < kPhoneFont };
  }
  return { arrange, minFont: kMinFont, maxFont: kMaxFont };
})();
