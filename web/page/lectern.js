// lectern.js: the play: the lesson screen, the player's module and the keys typed to it,
// in visible time; the page's other parts hear it and steer it through the page's channel.
'use strict';
window.lectern.load((function () {
  const course = window.lecternCourse;
  const kEventEnd = 256;
  const kKeyInterrupt = 3;
  const say = window.lecternWords.say;  // the page's words (words.js)
  const off = new AbortController();    // the page's own listeners, until dispose()
  const signal = { signal: off.signal };
  let page = null;
  let term = null;
  let heard = [];

  // The module reaches the host through these, looked up when called: each play is an
  // instance of the code lectern-core.js compiled while the page loaded.
  const forward = new Proxy({}, {
    get: (_, name) => (typeof host[name] === 'function' ? (...args) => host[name](...args) : undefined),
  });
  function startCore() {
    createLecternCore({
      lecternHost: forward,
      onAbort: (what) => host.outcome(1, say('stopped', what)),
      instantiateWasm(imports, receive) {
        lecternCoreCode.then((code) => WebAssembly.instantiate(code, imports))
          .then((instance) => receive(instance), (e) => host.outcome(1, say('stopped', String(e))));
        return {};
      },
    });
  }

  // ---- typed keys ----
  // Typed bytes and event ends ahead of the player, a ring as long as the player's key
  // queue: what a paste brings beyond it is dropped, as a terminal's full queue does.
  let ring = new Uint16Array(4096);
  let head = 0, count = 0;
  let interrupted = false;  // the learner has asked to leave
  let pending = null;       // the running wait: {wakeOnInput, deadline, timer, done}
  let waiting = null;       // 'key' (untimed), 'timed' or null while the player runs
  let writes = 0;           // writes the widget has not yet drawn
  let closing = null;       // the closing message, shown once the widget has drawn them all
  let then = null;          // what to do once the play has ended, instead of the message
  let playing = false;
  let played = false;       // whether the widget has shown a play before
  const encoder = new TextEncoder();

  // Takes one input event's text (UTF-8 bytes beyond ASCII, for the player to read in the
  // course's character set). Ctrl-C leaves at once, ahead of every key typed before it.
  function type(text) {
    if (!playing || text === '') return;
    if (text.indexOf(String.fromCharCode(kKeyInterrupt)) >= 0) { leave(); return; }
    const bytes = encoder.encode(text);
    let n = Math.min(bytes.length, ring.length - count - 1);
    if (n < 0) return;
    if (n < bytes.length) while (n > 0 && (bytes[n] & 0xc0) === 0x80) n--;  // whole characters
    for (let i = 0; i < n; i++) ring[(head + count++) % ring.length] = bytes[i];
    ring[(head + count++) % ring.length] = kEventEnd;
    page.tell('typed', text);
    if (pending && pending.wakeOnInput) pending.done();
  }
  function leave() {
    if (!playing) return;
    interrupted = true;
    if (pending) pending.done();
  }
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
  function shown(visible) {
    if (!pending) return;
    if (visible) arm(pending);
    else if (pending.timer !== null) clearTimeout(pending.timer);
  }

  // ---- the player's host ----
  const live = {
    open(rows, keyQueue) {
      if (keyQueue > 0 && keyQueue !== ring.length) {
        ring = new Uint16Array(keyQueue);
        head = count = 0;
      }
      term.resize(80, Math.max(rows, 1));
      page.tell('open');
    },
    write(bytes) {
      writes++;
      term.write(bytes.slice(), () => {
        if (--writes > 0) return;
        if (closing) closing();
        else page.tell('drawn');
      });
    },
    readByte() {
      if (count === 0) return -1;
      const b = ring[head];
      head = (head + 1) % ring.length;
      count--;
      return b;
    },
    interrupted() { return interrupted; },
    now,
    // Yields until `micros` of visible time pass (input ends it when wakeOnInput, leaving
    // always); no timer runs for an untimed wait, so a page that waits for a key uses no
    // processor. A hidden page's timer stands still and is armed again with the time left.
    wait(micros, wakeOnInput, wakeUp) {
      if (interrupted || (wakeOnInput && count > 0)) { wakeUp(); return; }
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
      if (writes === 0) page.tell('drawn');
    },
    // The module counts the score and writes the record; the platform and the record
    // report them.
    score(asked, right) { page.tell('score', asked, right); },
    question(result) { page.tell('question', result); },
    // 0 the course, 1 the bookmark; 2 the learner's name (record.js) and 3 the counts kept
    // with a platform's bookmark (scorm.js), which the parts give as 'data' asks them.
    data(which) {
      if (which === 0) return page.decode(course.files);
      if (which === 1) return this.saved;
      let given = null;
      page.tell('data', which, (bytes) => { given = bytes; });
      return given || new Uint8Array(0);
    },
    saved: new Uint8Array(0),
    lesson(name) {
      // The name of the lesson's file, less the ".x" every stored lesson has.
      const lesson = new TextDecoder('latin1').decode(name).replace(/\.x$/i, '');
      page.tell('lesson', lesson);
    },
    bookmark(bytes) { page.tell('bookmark', bytes); },
    // The player refused the saved bookmark (damaged, edited, or of an older page) and
    // starts the course again.
    bookmarkRefused() { page.tell('refused'); },
    // The outcome is told (and shown) only once the widget has drawn the last screen, so
    // that whoever reads outcome() finds that screen in screen().
    outcome(status, message, verdict) {
      playing = false;
      waitFor(null);
      waiting = null;
      controls();
      closing = () => {
        closing = null;
        page.tell('outcome', status, message, verdict);
        if (then) {
          const next = then;
          then = null;
          next();
          return;
        }
        page.$('message').textContent = message;
        phase('ended');
        page.$('closing').hidden = false;
        page.$('closing').scrollIntoView({ block: 'nearest' });
        page.$('again').focus();
      };
      if (writes === 0) closing();
    },
  };
  // A page let go (dispose) ends the play under way as leaving does, and shows nothing more.
  const ignored = () => {};
  const gone = {
    open: ignored, write: ignored, score: ignored, question: ignored,
    lesson: ignored, bookmark: ignored, bookmarkRefused: ignored, outcome: ignored,
    readByte: () => -1, interrupted: () => true, now,
    wait(micros, wakeOnInput, wakeUp) { wakeUp(); },
    data: (which) => live.data(which),
  };
  let host = live;

  function controls() {
    page.change(page.$('leave'), 'disabled', !playing);
  }
  // What the page is at: 'offer' (the resume offer, which alone of the play's controls
  // shows), 'play', 'ended' (the closing message) or 'away' (gone on in its own window).
  const phase = (name) => page.change(document.querySelector('main').dataset, 'phase', name);

  // Starts the player, from the bookmark's state ({state, lesson}) when one is given.
  function play(saved) {
    page.change(page.$('closing'), 'hidden', true);
    phase('play');
    head = count = 0;
    interrupted = false;
    closing = null;
    playing = true;
    controls();
    live.saved = saved ? saved.state : new Uint8Array(0);
    const lesson = saved ? saved.lesson : null;
    // A new widget is as a reset leaves it; resetting it would only lay it out again.
    if (played) term.reset();
    played = true;
    page.tell('focus');
    page.tell('start', { resumed: !!saved, lesson });
    startCore();
  }
  // Ends the play under way (as Leave does) and then does `next`, or does it at once.
  function end(next) {
    if (playing) {
      then = next;
      leave();
    } else {
      next();
    }
  }

  return {
    activate(p) {
      page = p;
      term = page.term;
      page.waiting = () => (playing && writes === 0 ? waiting : null);
      heard = [
        page.on('type', type), page.on('leave', leave), page.on('play', play), page.on('end', end),
        page.on('phase', phase), page.on('shown', shown),
      ];
      page.$('again').addEventListener('click', () => play(null), signal);
      page.$('leave').addEventListener('click', () => { leave(); }, signal);
      controls();
      page.tell('begin');
    },
    dispose() {
      for (const h of heard) h.dispose();
      off.abort();
      if (pending && pending.timer !== null) clearTimeout(pending.timer);
      host = gone;
      closing = null;
      then = null;
      if (pending) pending.done();
      playing = false;
      page.waiting = () => null;
    },
  };
})());
