// lectern.js: the play: the lesson screen, the player's module and the keys typed to it,
// in visible time; the page's other parts hear it and steer it through the page's channel.
'use strict';
window.lectern.load((function () {
  const course = window.lecternCourse;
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

  // The keys typed ahead of the player and its waits (input.js).
  let input = null;
  let writes = 0;           // writes the widget has not yet drawn
  let closing = null;       // the closing message, shown once the widget has drawn them all
  let then = null;          // what to do once the play has ended, instead of the message
  let playing = false;
  let played = false;       // whether the widget has shown a play before

  // ---- the player's host ----
  const live = {
    open(rows, keyQueue) {
      input.resize(keyQueue);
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
    readByte: () => input.readByte(),
    interrupted: () => input.interrupted(),
    now: () => input.now(),
    wait(micros, wakeOnInput, wakeUp) {
      if (input.wait(micros, wakeOnInput, wakeUp) && writes === 0) page.tell('drawn');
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
      input.stop();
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
    readByte: () => -1, interrupted: () => true, now: () => input.now(),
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
    input.start();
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
      input.leave();
    } else {
      next();
    }
  }

  return {
    activate(p) {
      page = p;
      term = page.term;
      input = window.lecternInput(page);
      page.waiting = () => (playing && writes === 0 ? input.waiting() : null);
      heard = [
        page.on('type', input.type), page.on('leave', input.leave), page.on('play', play),
        page.on('end', end), page.on('phase', phase), page.on('shown', input.shown),
      ];
      page.$('again').addEventListener('click', () => play(null), signal);
      page.$('leave').addEventListener('click', () => { input.leave(); }, signal);
      controls();
      page.tell('begin');
    },
    dispose() {
      for (const h of heard) h.dispose();
      off.abort();
      host = gone;
      closing = null;
      then = null;
      input.dispose();
      playing = false;
      page.waiting = () => null;
    },
  };
})());
