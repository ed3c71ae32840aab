// fit.js: the one rule that sizes the lesson screen to the room its window or frame leaves
// it, on a phone held either way as in a learning platform's narrow frame; and the part
// that fits the screen by it, and gives the screen the whole window.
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

// The fitting part: the screen fitted to its window at each change of that window, of the
// screen's rows and of the cursor's place; and the whole window for the screen.
window.lectern.load((function () {
  const sizes = window.lecternFit;
  const words = window.lecternWords;
  const off = new AbortController();
  const signal = { signal: off.signal };
  let page = null;
  let heard = [];
  let observer = null;
  let view = null, main = null, enlarge = null;
  let cell = null;  // the size of one character cell per CSS px of font: {w, h, box}
  const coarse = window.matchMedia('(pointer: coarse)');
  const framed = (() => { try { return window.parent !== window; } catch (e) { return true; } })();

  function measure(term) {
    const box = term.element.querySelector('.xterm-screen');
    if (!box || !box.offsetWidth) return null;
    const size = term.options.fontSize;
    return { w: box.offsetWidth / 80 / size, h: box.offsetHeight / term.rows / size, box };
  }
  // The screen at the largest font that shows its 80 columns and every row beside the
  // page's controls, which stay in view (the rule above): the room is measured with the
  // controls below the screen and, in a window wider than high, beside it.
  function room(arrangement) {
    page.change(main.dataset, 'fit', arrangement);
    const width = view.clientWidth || document.documentElement.clientWidth;
    if (arrangement === 'stacked') {
      const other = main.offsetHeight - view.offsetHeight;
      return { width, height: window.innerHeight - other - 8 };
    }
    // Beside: the whole height, when the column of controls fits in it.
    const top = main.getBoundingClientRect().top;
    for (const part of main.children) {
      if (part === view || part.offsetParent === null || part.id === 'said') continue;
      if (part.getBoundingClientRect().bottom - top > window.innerHeight) return null;
    }
    return { width, height: window.innerHeight - 8 };
  }
  function fit() {
    const term = page.term;
    const m = term && measure(term);
    if (!m) return;
    cell = m;
    const upright = window.screen.orientation
      ? window.screen.orientation.type.startsWith('portrait') : window.innerHeight > window.innerWidth;
    const wide = window.innerWidth > window.innerHeight;
    const stacked = room('stacked');
    const beside = wide ? room('beside') : null;
    const rule = sizes.arrange({
      cols: 80, rows: term.rows, cell: m, stacked, beside, phone: coarse.matches, upright,
      now: term.options.fontSize,
    });
    page.change(main.dataset, 'fit', rule.arrangement);
    let size = rule.size;
    if (size !== term.options.fontSize) term.options.fontSize = size;
    // Rounding to device pixels can leave the screen a little wider than the estimate.
    const width = view.clientWidth || document.documentElement.clientWidth;
    while (size > sizes.minFont && m.box.offsetWidth > width) term.options.fontSize = --size;
    cell = measure(term) || cell;
    page.change(page.$('turn'), 'hidden', !rule.turn);
    follow();
  }
  // Keeps the cursor's cell in view: panned into the screen's view, and above whatever
  // covers the bottom of the window (a soft keyboard shrinks the visual viewport).
  function follow() {
    if (!cell || !page.term) return;
    const rows = page.term.rows;
    const [row, col] = window.lectern.cursor();
    const cw = cell.box.offsetWidth / 80;
    const x = col * cw;
    if (x < view.scrollLeft || x + cw > view.scrollLeft + view.clientWidth) {
      view.scrollLeft = Math.max(0, x - view.clientWidth / 2);
    }
    const vv = window.visualViewport;
    const covered = vv ? Math.max(0, window.innerHeight - vv.height) : 0;
    main.style.paddingBottom = covered ? covered + 'px' : '';
    const top = cell.box.getBoundingClientRect().top + row * (cell.box.offsetHeight / rows);
    const bottom = top + cell.box.offsetHeight / rows;
    const shown = vv ? { top: vv.offsetTop, bottom: vv.offsetTop + vv.height }
      : { top: 0, bottom: window.innerHeight };
    if (bottom > shown.bottom) window.scrollBy(0, bottom - shown.bottom + 4);
    else if (top < shown.top) window.scrollBy(0, top - shown.top - 4);
  }

  // Full screen where the browser allows it; in a frame that may not go full screen (a
  // learning platform's), the page opened in a window of its own, which goes on from the
  // place kept (its platform's run-time found through the window that opened it).
  function showEnlarge() {
    if (document.fullscreenEnabled) words.put(enlarge, document.fullscreenElement ? 'leaveFullScreen' : 'fullScreen');
    else if (framed) words.put(enlarge, 'ownWindow');
    page.change(enlarge, 'hidden', !document.fullscreenEnabled && !framed);
  }
  function ownWindow() {
    const own = window.open(location.href.replace(/#.*$/, '') + '#resume', '_blank');
    if (!own) {
      words.put(page.$('away'), 'blocked');
      page.$('away').hidden = false;
      return;
    }
    // The play here ends as Leave ends it (its place kept), before the other one starts;
    // the platform hands its session over once `gone` resolves.
    let ended = null;
    const gone = new Promise((resolve) => { ended = resolve; });
    page.tell('handover', gone);
    page.tell('end', () => {
      page.tell('phase', 'away');
      page.change(page.$('closing'), 'hidden', true);
      page.change(page.$('bookmark'), 'hidden', true);
      words.put(page.$('away'), 'movedAway');
      page.$('away').hidden = false;
      ended();
    });
  }
  function enlarged() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => { /* already left */ });
    } else if (document.fullscreenEnabled) {
      document.documentElement.requestFullscreen().then(() => page.tell('focus'),
                                                        () => { if (framed) ownWindow(); });
    } else {
      ownWindow();
    }
  }

  return {
    activate(p) {
      page = p;
      view = page.$('view');
      main = document.querySelector('main');
      enlarge = page.$('enlarge');
      heard = [page.on('open', fit), page.on('begin', fit), page.on('drawn', follow)];
      window.addEventListener('resize', fit, signal);
      if (window.visualViewport) window.visualViewport.addEventListener('resize', follow, signal);
      if (window.ResizeObserver) {
        observer = new ResizeObserver(() => fit());
        observer.observe(document.documentElement);
      }
      enlarge.addEventListener('click', enlarged, signal);
      document.addEventListener('fullscreenchange', showEnlarge, signal);
      showEnlarge();
    },
    dispose() {
      for (const h of heard) h.dispose();
      off.abort();
      if (observer) observer.disconnect();
    },
  };
})());
