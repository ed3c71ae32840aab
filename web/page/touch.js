// touch.js: touch typing: a tap on the screen opens the soft keyboard over an input of the
// page's own, whose text (a composition's growth and shrinking too) is typed to the player,
// and the on-screen keys; the focus goes to that input once touch was used, else the screen.
'use strict';
window.lectern.load((function () {
  const off = new AbortController();
  const signal = { signal: off.signal };
  const named = { Enter: '\r', Backspace: '\x7f', Escape: '\x1b' };
  let page = null;
  let heard = [];
  let typing = null;
  let usedTouch = false;
  let touchFrom = null;
  let composed = '';

  const type = (text) => page.tell('type', text);
  function focusScreen() {
    if (usedTouch) typing.focus({ preventScroll: true });
    else if (page.term) page.term.focus();
  }
  // A composition (Android keyboards compose every word, Enter and Backspace included) is
  // typed as it grows and shrinks: new letters as keys, letters taken back as rubouts.
  function compose(text) {
    const was = [...composed], is = [...text];
    let same = 0;
    while (same < was.length && same < is.length && was[same] === is[same]) same++;
    composed = text;
    type('\x7f'.repeat(was.length - same) + is.slice(same).join(''));
  }

  function listen(view) {
    view.addEventListener('touchstart', (e) => {
      const t = e.touches[0];
      touchFrom = e.touches.length === 1 ? { x: t.clientX, y: t.clientY } : null;
    }, { passive: true, signal: off.signal });
    view.addEventListener('touchend', (e) => {
      const t = e.changedTouches[0];
      if (!touchFrom || Math.abs(t.clientX - touchFrom.x) + Math.abs(t.clientY - touchFrom.y) > 12) return;
      // A tap, not a pan: no mouse events follow it, which would give the widget the focus.
      e.preventDefault();
      usedTouch = true;
      typing.focus({ preventScroll: true });
    }, signal);
    typing.addEventListener('compositionstart', () => { composed = ''; }, signal);
    typing.addEventListener('compositionupdate', (e) => compose(e.data || ''), signal);
    typing.addEventListener('compositionend', (e) => {
      compose(e.data || '');
      composed = '';
      setTimeout(() => { if (!typing.matches(':focus') || composed === '') typing.value = ''; });
    }, signal);
    typing.addEventListener('beforeinput', (e) => {
      if (e.isComposing || /Composition/.test(e.inputType)) return;
      e.preventDefault();
      if (e.inputType === 'insertText') type(e.data || '');
      else if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') type('\r');
      else if (e.inputType === 'deleteContentBackward') type('\x7f');
      else if (e.inputType === 'insertFromPaste' && e.dataTransfer) {
        type(e.dataTransfer.getData('text/plain').replace(/\r?\n/g, '\r'));
      }
    }, signal);
    typing.addEventListener('keydown', (e) => {
      if (e.isComposing || e.keyCode === 229) return;  // the composition tells it
      let text = null;
      if (named[e.key] !== undefined && !e.ctrlKey && !e.altKey && !e.metaKey) text = named[e.key];
      else if (e.ctrlKey && !e.altKey && !e.metaKey && /^[a-zA-Z]$/.test(e.key)) {
        text = String.fromCharCode(e.key.toUpperCase().charCodeAt(0) - 64);
      }
      if (text === null) return;
      e.preventDefault();
      type(text);
    }, signal);
    // The on-screen keys type without taking the focus, so the soft keyboard stays open.
    for (const key of document.querySelectorAll('#keys button')) {
      key.addEventListener('pointerdown', (e) => e.preventDefault(), signal);
      key.addEventListener('click', () => {
        type(String.fromCharCode(Number(key.dataset.key)));
        if (usedTouch) typing.focus({ preventScroll: true });
      }, signal);
    }
  }

  return {
    activate(p) {
      page = p;
      typing = page.$('typing');
      window.lecternWords.label(typing, 'aria-label', 'typing');
      listen(page.$('view'));
      heard = [page.on('focus', focusScreen)];
    },
    dispose() {
      for (const h of heard) h.dispose();
      off.abort();
    },
  };
})());
