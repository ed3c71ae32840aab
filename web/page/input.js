// input.js: what the player reads and waits on: the keys typed ahead of it, the learner's
// wish to leave, and its waits in visible time. The play (lectern.js) makes one and hands
// its reads and waits to the player's module.
'use strict';
window.lecternInput = function (page) {
  const kEventEnd = 256;
  const kKeyInterrupt = 3;
  const encoder = new TextEncoder();
  // Typed bytes and event ends ahead of the player, a ring as long as the player's key
  // queue: what a paste brings beyond it is dropped, as a terminal's full queue does.
  let ring = new Uint16Array(4096);
  let head = 0, count = 0;
  let taking = false;       // a play runs and reads keys
  let interrupted = false;  // the learner has asked to leave
  let pending = null;       // the running wait: {wakeOnInput, deadline, timer, done}
  let waiting = null;       // 'key' (untimed), 'timed' or null while the player runs

  // The running wait, told to the parts that act only while the player waits.
  function waitFor(wait) {
    if (pending === wait) return;
    pending = wait;
    page.tell('waits', wait !== null);
  }
  // Only time the learner can see counts (page.clock): a hidden page's timer stands still.
  const now = () => page.clock.now();
  function arm(wait) {
    if (wait.deadline !== null && page.clock.shown()) {
      wait.timer = setTimeout(wait.done, Math.max(0, Math.ceil(wait.deadline - now())));
    }
  }

  const input = {
    now,
    // A play begins: no key and no wish to leave is carried over from the one before.
    start() {
      head = count = 0;
      interrupted = false;
      taking = true;
    },
    // The play has ended: nothing more is read, and nothing is waited for.
    stop() {
      taking = false;
      waitFor(null);
      waiting = null;
    },
    // The ring as long as the player's key queue (`size` 0 keeps it).
    resize(size) {
      if (size > 0 && size !== ring.length) {
        ring = new Uint16Array(size);
        head = count = 0;
      }
    },
    // Takes one input event's text (UTF-8 bytes beyond ASCII, for the player to read in
    // the course's character set). Ctrl-C leaves at once, ahead of every key typed before.
    type(text) {
      if (!taking || text === '') return;
      if (text.indexOf(String.fromCharCode(kKeyInterrupt)) >= 0) { input.leave(); return; }
      const bytes = encoder.encode(text);
      let n = Math.min(bytes.length, ring.length - count - 1);
      if (n < 0) return;
      if (n < bytes.length) while (n > 0 && (bytes[n] & 0xc0) === 0x80) n--;  // whole characters
      for (let i = 0; i < n; i++) ring[(head + count++) % ring.length] = bytes[i];
      ring[(head + count++) % ring.length] = kEventEnd;
      page.tell('typed', text);
      if (pending && pending.wakeOnInput) pending.done();
    },
    leave() {
      if (!taking) return;
      interrupted = true;
      if (pending) pending.done();
    },
    readByte() {
      if (count === 0) return -1;
      const b = ring[head];
      head = (head + 1) % ring.length;
      count--;
      return b;
    },
    interrupted: () => interrupted,
    // Yields until `micros` of visible time pass (input ends it when wakeOnInput, leaving
    // always); no timer runs for an untimed wait, so a page that waits for a key uses no
    // processor. A hidden page's timer stands still and is armed again with the time left.
    // False when there is nothing to wait for: wakeUp has run already.
    wait(micros, wakeOnInput, wakeUp) {
      if (interrupted || (wakeOnInput && count > 0)) { wakeUp(); return false; }
      const wait = { wakeOnInput, deadline: micros >= 0 ? now() + micros / 1000 : null, timer: null };
      wait.done = () => {
        if (pending !== wait) return;
        if (wait.timer !== null) clearTimeout(wait.timer);
        waitFor(null);
        waiting = null;
        wakeUp();
      };
      waitFor(wait);
      if (wakeOnInput) waiting = micros < 0 ? 'key' : 'timed';
      arm(wait);
      return true;
    },
    // What the player waits for: 'key', 'timed' or null.
    waiting: () => waiting,
    // The page shows again (the wait's timer armed with the time left) or is hidden.
    shown(visible) {
      if (!pending) return;
      if (visible) arm(pending);
      else if (pending.timer !== null) clearTimeout(pending.timer);
    },
    // The page lets the play go: a wait under way ends, and no key is taken any more.
    dispose() {
      if (pending && pending.timer !== null) clearTimeout(pending.timer);
      if (pending) pending.done();
      taking = false;
    },
  };
  return input;
};
