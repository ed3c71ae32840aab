// scorm.js: a course's page inside a learning platform: status, score, time, the scored
// questions and resume through the platform's SCORM run-time API, for a package that
// lectern-kit web made. The player's module counts the score; this script reports it, and
// takes nothing from the platform that it has not checked.
'use strict';
(function () {
  const course = window.lecternCourse;
  if (!course || !course.scorm) return;  // a plain site never looks for a platform
  const v12 = course.scorm === '1.2';
  const apiName = v12 ? 'API' : 'API_1484_11';
  // suspend_data holds at most this many characters in each version.
  const room = v12 ? 4096 : 64000;
  // "lectern2 ..." since the author's marks count the score ("lectern1" counted every
  // question and any listed answer: its counts are taken as they were given).
  const format = 'lectern2';
  const formats = ['lectern1', 'lectern2'];
  // A play that ended leaves this behind, not an empty value: a platform may keep the last
  // non-empty one otherwise, and offer to resume a play that is over.
  const endedMark = format + ' ' + course.fingerprint + ' ended';
  // Counts beyond these come from no play of a course the page holds.
  const maxQuestions = 100000;
  const maxSeconds = 10 * 365 * 24 * 3600;

  // The API object in `win` or the frames above it, as the standard searches for it; a
  // frame of another origin cannot be looked into and ends the search there.
  function search(win) {
    for (let tries = 0; win && tries < 500; tries++) {
      try {
        if (win[apiName]) return win[apiName];
        if (!win.parent || win.parent === win) return null;
      } catch (e) {
        return null;
      }
      win = win.parent;
    }
    return null;
  }
  let api = search(window);
  if (!api) {
    try { api = window.opener ? search(window.opener) : null; } catch (e) { api = null; }
  }
  if (!api) return;

  const call = v12
    ? { init: 'LMSInitialize', get: 'LMSGetValue', set: 'LMSSetValue', commit: 'LMSCommit',
        finish: 'LMSFinish' }
    : { init: 'Initialize', get: 'GetValue', set: 'SetValue', commit: 'Commit',
        finish: 'Terminate' };
  const field = v12
    ? { status: 'cmi.core.lesson_status', entry: 'cmi.core.entry', exit: 'cmi.core.exit',
        name: 'cmi.core.student_name', mastery: 'cmi.student_data.mastery_score',
        time: 'cmi.core.session_time', raw: 'cmi.core.score.raw', min: 'cmi.core.score.min',
        max: 'cmi.core.score.max', mode: 'cmi.core.lesson_mode' }
    : { status: 'cmi.completion_status', entry: 'cmi.entry', exit: 'cmi.exit',
        name: 'cmi.learner_name', mastery: 'cmi.scaled_passing_score',
        time: 'cmi.session_time', raw: 'cmi.score.raw', min: 'cmi.score.min',
        max: 'cmi.score.max', mode: 'cmi.mode' };
  const get = (name) => { try { return String(api[call.get](name) ?? ''); } catch (e) { return ''; } };
  const set = (name, value) => { try { api[call.set](name, String(value)); } catch (e) { /* refused */ } };
  const commit = () => { try { api[call.commit](''); } catch (e) { /* the platform's own fault */ } };

  // A note atop the page, in the page's words (words.js) of `key`.
  function note(key) {
    const p = document.createElement('p');
    p.id = 'platform-note';
    p.setAttribute('role', 'status');
    window.lecternWords.put(p, key);
    const main = document.querySelector('main') || document.body;
    main.insertBefore(p, main.firstChild);
  }

  // The platform's session, tried twice: a platform that answers false or throws twice is
  // said on the page, and the course plays without it, keeping nothing on this machine.
  function initialize() {
    try { return String(api[call.init]('')) === 'true'; } catch (e) { return false; }
  }
  // A page that the course's page in the platform's frame opened in a window of its own
  // (its enlarge control) goes on with that page's session: the run-time is initialized once.
  let handed = null;
  try {
    const opener = window.opener && window.opener.lecternPlatform;
    if (opener && opener.handing) handed = opener.handing;
  } catch (e) { handed = null; }
  if (handed === null && !initialize() && !initialize()) {
    const say = () => note('platformDown');
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', say);
    else say();
    // A platform that keeps nothing: no bookmark goes to the browser's storage either.
    window.lecternPlatform = { ready: Promise.resolve(null), learner: '', bookmark() {} };
    window.lectern.load(part(window.lecternPlatform, {}, null));
    return;
  }

  let started = Date.now();
  // What the module counted (scored questions asked, right), and the time played before
  // this visit, kept in suspend_data across a resume.
  const counts = { asked: 0, right: 0, played: 0 };
  let resumedCounts = null;  // the counts a saved place came with, until the player takes it
  let ended = false;
  let finished = false;
  let queue = Promise.resolve();  // bookmarks are compressed and written in their order

  // A browse or review visit looks at the course: it sends no status and no score.
  const mode = get(field.mode);
  const reporting = mode !== 'browse' && mode !== 'review';
  const status = get(field.status);
  const done = v12 ? ['completed', 'passed', 'failed'].includes(status) : status === 'completed';
  if (!done && reporting) set(field.status, 'incomplete');
  // The attempt's best so far: a later, worse play never takes a pass or a score back.
  let priorRaw = parseFloat(get(field.raw));
  let priorPassed = v12 ? status === 'passed' : get('cmi.success_status') === 'passed';
  // Platform's mastery first (0..100 in 1.2, -1..1 in 2004), else the author's.
  const given = parseFloat(get(field.mastery));
  const mastery = Number.isFinite(given) ? (v12 ? given / 100 : given)
    : typeof course.mastery === 'number' ? course.mastery / 100 : null;
  // Interactions follow those the platform holds already (from earlier visits).
  const held = parseInt(get('cmi.interactions._count'), 10);
  let interaction = Number.isInteger(held) && held >= 0 ? held : 0;

  function base64(bytes) {
    let raw = '';
    for (let i = 0; i < bytes.length; i += 8192) {
      raw += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    }
    return btoa(raw);
  }
  function unbase64(text) {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    return bytes;
  }
  async function through(stream, bytes) {
    const out = new Response(new Blob([bytes]).stream().pipeThrough(stream));
    return new Uint8Array(await out.arrayBuffer());
  }
  // The CRC-32 of the value's text: a check against damage in transit, not a seal.
  function crc32(text) {
    let c = 0xFFFFFFFF;
    for (let i = 0; i < text.length; i++) {
      c ^= text.charCodeAt(i);
      for (let k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    }
    return ((c ^ 0xFFFFFFFF) >>> 0).toString(16).padStart(8, '0');
  }
  const seconds = () => counts.played + Math.round((Date.now() - started) / 1000);

  // "lectern2 FINGERPRINT ASKED RIGHT SECONDS DATA CHECKSUM", the data the bookmark in
  // raw deflate and base64, the checksum a CRC-32 of all before it.
  async function pack(bytes, snapshot) {
    const data = base64(await through(new CompressionStream('deflate-raw'), bytes));
    const body = [format, course.fingerprint, snapshot.asked, snapshot.right, snapshot.played,
                  data].join(' ');
    return body + ' ' + crc32(body);
  }
  // A saved place, or null when it is not whole, not of this course, or holds counts no
  // play can reach (then it is refused whole).
  async function unpack(text) {
    const parts = text.split(' ');
    if (parts.length !== 7 || !formats.includes(parts[0]) || parts[1] !== course.fingerprint) {
      return null;
    }
    if (crc32(parts.slice(0, 6).join(' ')) !== parts[6]) return null;
    const [asked, right, played] = parts.slice(2, 5).map((n) => (/^\d{1,12}$/.test(n) ? Number(n) : -1));
    if (asked < 0 || right < 0 || played < 0 || right > asked || asked > maxQuestions ||
        played > maxSeconds) {
      return null;
    }
    const bytes = await through(new DecompressionStream('deflate-raw'), unbase64(parts[5]));
    return { asked, right, played, bytes, version: parts[0] };
  }

  function duration(total) {
    const s = Math.max(0, total);
    if (!v12) return 'PT' + Math.floor(s / 3600) + 'H' + Math.floor(s / 60) % 60 + 'M' + s % 60 + 'S';
    const two = (n) => String(n).padStart(2, '0');
    return String(Math.floor(s / 3600)).padStart(4, '0') + ':' + two(Math.floor(s / 60) % 60) +
      ':' + two(s % 60);
  }
  // A latency in milliseconds as each version writes a time span.
  function span(ms) {
    const centis = Math.max(0, Math.round(ms / 10));
    if (!v12) return 'PT' + (centis / 100).toFixed(2) + 'S';
    const s = Math.floor(centis / 100);
    const two = (n) => String(n).padStart(2, '0');
    return String(Math.floor(s / 3600)).padStart(4, '0') + ':' + two(Math.floor(s / 60) % 60) +
      ':' + two(s % 60) + '.' + two(centis % 100);
  }

  function finish() {
    if (finished) return;
    finished = true;
    if (!ended) set(field.exit, 'suspend');
    set(field.time, duration(Math.round((Date.now() - started) / 1000)));
    commit();
    try { api[call.finish](''); } catch (e) { /* gone with the platform */ }
  }

  // Where the play resumes: the bookmark's bytes when the platform says the learner
  // resumes and its suspend_data is whole and of this course, else null (a note says once
  // why a saved place was not used). Its counts wait for the player to accept the bookmark.
  const ready = (async () => {
    // Handed over: the session's own suspend_data, its start and its time before it.
    const from = handed ? await handed : null;
    if (from) started = from.started;
    if (!from && get(field.entry) !== 'resume') return null;
    const kept = get('cmi.suspend_data');
    if (kept === '' || kept === endedMark) return null;
    let back = null;
    try { back = await unpack(kept); } catch (e) { back = null; }
    if (back && back.bytes.length > 0) {
      resumedCounts = back;
      counts.played = from ? from.played : back.played;
      return back.bytes;
    }
    if (from) return null;
    note('savedUnread');
    set('cmi.suspend_data', '');
    commit();
    return null;
  })();

  // The answer as the platform's field takes it: 1.2's student_response at most 255
  // characters (CMIFeedback), 2004's learner_response Unicode text, at most 250 here.
  function response(text) {
    const chars = Array.from(String(text).replace(/[\u0000-\u001f\u007f]/g, ' '));
    return chars.slice(0, v12 ? 255 : 250).join('');
  }
  // The question's name as an identifier: 1.2's CMIIdentifier has no blanks (letters,
  // digits, "-" and "_" here), 2004's is a URI.
  function questionId(result) {
    const name = String(result.lesson).replace(/[^A-Za-z0-9]/g, '_') + '-' + result.line;
    return v12 ? name : 'urn:lectern:' + course.fingerprint + ':' + name;
  }

  window.lecternPlatform = {
    ready,
    learner: get(field.name),
    // The counts the module starts a resumed play from ("ASKED RIGHT"), or none.
    data() {
      const c = resumedCounts;
      return new TextEncoder().encode(c ? c.asked + ' ' + c.right : '');
    },
    // A play starts: a fresh one counts from none.
    start(resumed) {
      ended = false;
      if (!resumed) {
        counts.asked = 0;
        counts.right = 0;
        counts.played = 0;
        resumedCounts = null;
      }
    },
    // The player refused the saved place and starts again: nothing of it is counted.
    bookmarkRefused() {
      counts.asked = 0;
      counts.right = 0;
      counts.played = 0;
      resumedCounts = null;
    },
    // The module's count after each question and answer, and a commit: a window closed
    // mid-lesson loses at most the last answer. The counts kept with the bookmark stay
    // those of its lesson switch, which a resume plays on from.
    score(asked, right) {
      counts.asked = asked;
      counts.right = right;
      queue = queue.then(() => { if (!finished) commit(); });
    },
    // A scored question's first answer, as an interaction the platform's reports show.
    question(result) {
      if (!reporting || finished) return;
      const n = 'cmi.interactions.' + interaction++ + '.';
      set(n + 'id', questionId(result));
      set(n + 'type', 'fill-in');
      set(n + (v12 ? 'student_response' : 'learner_response'), response(result.answer));
      set(n + 'result', result.right ? 'correct' : v12 ? 'wrong' : 'incorrect');
      set(n + 'latency', span(result.latency));
    },
    // The page goes on in a window of its own once `gone` (the play here ended) resolves:
    // that page takes this session (see handed above), and this one ends nothing.
    handOver(gone) {
      const base = { started, played: counts.played };
      this.handing = gone.then(() => queue).then(() => {
        finished = true;
        return base;
      });
    },
    handing: null,
    // At each lesson switch: the bookmark into suspend_data (only when it fits whole: else
    // the one kept before stays), and a commit.
    bookmark(bytes) {
      const snapshot = { asked: counts.asked, right: counts.right, played: seconds() };
      const copy = bytes.slice();
      queue = queue.then(async () => {
        if (finished) return;
        const text = await pack(copy, snapshot);
        if (finished) return;
        if (text.length <= room) set('cmi.suspend_data', text);
        commit();
      }).catch(() => { /* a bookmark not kept leaves the one before */ });
    },
    // The play ended with `status` (0 after the end command, 130 when left with Ctrl-C)
    // and what the module made of it.
    outcome(status, message, verdict) {
      if (finished) return;
      if (status === 130) {
        queue = queue.then(() => { set(field.exit, 'suspend'); commit(); });
        return;
      }
      ended = true;
      queue = queue.then(() => {
        set('cmi.suspend_data', v12 ? '' : endedMark);
        set(field.exit, v12 ? '' : 'normal');
        if (reporting && status === 0 && verdict && verdict.completed) report(verdict);
        commit();
      });
    },
  };

  // A completed play's status and score, never below the attempt's best so far.
  function report(verdict) {
    if (!verdict.hasScore) {
      // Reading only: complete, with no score.
      if (v12) { if (!done) set(field.status, 'completed'); } else set(field.status, 'completed');
      return;
    }
    const raw = verdict.percent;
    const best = Number.isFinite(priorRaw) && priorRaw > raw ? priorRaw : raw;
    const scaled = verdict.asked > 0 ? verdict.right / verdict.asked : 1;
    const verdictNow = mastery === null ? null : scaled >= mastery ? 'passed' : 'failed';
    const verdictBest = priorPassed ? 'passed' : verdictNow;
    if (best === raw) {
      set(field.min, 0);
      set(field.max, 100);
      set(field.raw, raw);
      if (!v12) set('cmi.score.scaled', scaled);
    }
    if (v12) {
      set(field.status, verdictBest || 'completed');
    } else {
      set(field.status, 'completed');
      if (verdictBest) set('cmi.success_status', verdictBest);
    }
    // A play again in this visit is held to this one too.
    priorRaw = best;
    priorPassed = verdictBest === 'passed';
  }

  // The platform hears the play, and the page of the platform, through the page's channel;
  // the session ends with the page, or with the part when the page lets it go.
  function part(platform, hooks, end) {
    let heard = [];
    return {
      activate(page) {
        heard = Object.keys(hooks).map((event) => page.on(event, hooks[event]));
        page.tell('platform', { ready: platform.ready, learner: platform.learner });
        if (end) {
          window.addEventListener('pagehide', end);
          window.addEventListener('beforeunload', end);
        }
      },
      dispose() {
        for (const h of heard) h.dispose();
        if (end) {
          window.removeEventListener('pagehide', end);
          window.removeEventListener('beforeunload', end);
          end();
        }
      },
    };
  }
  const platform = window.lecternPlatform;
  window.lectern.load(part(platform, {
    start: (start) => platform.start(start.resumed),
    refused: () => platform.bookmarkRefused(),
    score: (asked, right) => platform.score(asked, right),
    question: (result) => platform.question(result),
    bookmark: (bytes) => platform.bookmark(bytes),
    handover: (gone) => platform.handOver(gone),
    outcome: (status, message, verdict) => platform.outcome(status, message, verdict),
    data: (which, answer) => { if (which === 3) answer(platform.data()); },
  }, finish));
})();
