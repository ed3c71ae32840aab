// scorm.js: a course's page inside a learning platform: status, score, time and resume
// through the platform's SCORM run-time API, for a package that lectern-kit web made.
'use strict';
(function () {
  const course = window.lecternCourse;
  if (!course || !course.scorm) return;  // a plain site never looks for a platform
  const v12 = course.scorm === '1.2';
  const apiName = v12 ? 'API' : 'API_1484_11';
  // suspend_data holds at most this many characters in each version.
  const room = v12 ? 4096 : 64000;
  const format = 'lectern1';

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
        max: 'cmi.core.score.max' }
    : { status: 'cmi.completion_status', entry: 'cmi.entry', exit: 'cmi.exit',
        name: 'cmi.learner_name', mastery: 'cmi.scaled_passing_score',
        time: 'cmi.session_time', raw: 'cmi.score.raw', min: 'cmi.score.min',
        max: 'cmi.score.max' };
  const get = (name) => { try { return String(api[call.get](name) ?? ''); } catch (e) { return ''; } };
  const set = (name, value) => { try { api[call.set](name, String(value)); } catch (e) { /* refused */ } };
  const commit = () => { try { api[call.commit](''); } catch (e) { /* the platform's own fault */ } };

  // A page that the course's page in the platform's frame opened in a window of its own
  // (its enlarge control) goes on with that page's session: the run-time is initialized once.
  let handed = null;
  try {
    const opener = window.opener && window.opener.lecternPlatform;
    if (opener && opener.handing) handed = opener.handing;
  } catch (e) { handed = null; }
  let live = handed !== null;
  try { if (!live) live = String(api[call.init]('')) === 'true'; } catch (e) { live = false; }
  if (!live) return;

  let started = Date.now();
  // The score: questions whose first answer matched one the lesson expects (a branch's
  // answer or the expected answer), out of the questions asked; with the time played
  // before this visit, kept in suspend_data across a resume.
  const counts = { asked: 0, right: 0, played: 0 };
  let firstAnswer = false;   // the next answer judged is a question's first
  let ended = false;
  let finished = false;
  let queue = Promise.resolve();  // bookmarks are compressed and written in their order

  const status = get(field.status);
  const done = v12 ? ['completed', 'passed', 'failed'].includes(status) : status === 'completed';
  if (!done) set(field.status, 'incomplete');
  // Platform's mastery first (0..100 in 1.2, -1..1 in 2004), else the author's.
  const given = parseFloat(get(field.mastery));
  const mastery = Number.isFinite(given) ? (v12 ? given / 100 : given)
    : typeof course.mastery === 'number' ? course.mastery / 100 : null;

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
  function crc32(text) {
    let c = 0xFFFFFFFF;
    for (let i = 0; i < text.length; i++) {
      c ^= text.charCodeAt(i);
      for (let k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    }
    return ((c ^ 0xFFFFFFFF) >>> 0).toString(16).padStart(8, '0');
  }
  const seconds = () => counts.played + Math.round((Date.now() - started) / 1000);

  // "lectern1 FINGERPRINT ASKED RIGHT SECONDS DATA CHECKSUM", the data the bookmark in
  // raw deflate and base64, the checksum a CRC-32 of all before it.
  async function pack(bytes, snapshot) {
    const data = base64(await through(new CompressionStream('deflate-raw'), bytes));
    const body = [format, course.fingerprint, snapshot.asked, snapshot.right, snapshot.played,
                  data].join(' ');
    return body + ' ' + crc32(body);
  }
  async function unpack(text) {
    const parts = text.split(' ');
    if (parts.length !== 7 || parts[0] !== format || parts[1] !== course.fingerprint) return null;
    if (crc32(parts.slice(0, 6).join(' ')) !== parts[6]) return null;
    const numbers = parts.slice(2, 5).map(Number);
    if (!numbers.every((n) => Number.isInteger(n) && n >= 0)) return null;
    const bytes = await through(new DecompressionStream('deflate-raw'), unbase64(parts[5]));
    return { asked: numbers[0], right: numbers[1], played: numbers[2], bytes };
  }

  // A note atop the page, in the page's words (words.js) of `key`.
  function note(key) {
    const p = document.createElement('p');
    p.id = 'platform-note';
    p.setAttribute('role', 'status');
    window.lecternWords.put(p, key);
    const main = document.querySelector('main') || document.body;
    main.insertBefore(p, main.firstChild);
  }

  function duration(total) {
    const s = Math.max(0, total);
    if (!v12) return 'PT' + Math.floor(s / 3600) + 'H' + Math.floor(s / 60) % 60 + 'M' + s % 60 + 'S';
    const two = (n) => String(n).padStart(2, '0');
    return String(Math.floor(s / 3600)).padStart(4, '0') + ':' + two(Math.floor(s / 60) % 60) +
      ':' + two(s % 60);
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
  // why a saved place was not used).
  const ready = (async () => {
    // Handed over: the session's own suspend_data, its start and its time before it.
    const from = handed ? await handed : null;
    if (from) started = from.started;
    if (!from && get(field.entry) !== 'resume') return null;
    const kept = get('cmi.suspend_data');
    if (kept === '') return null;
    let back = null;
    try { back = await unpack(kept); } catch (e) { back = null; }
    if (back && back.bytes.length > 0) {
      counts.asked = back.asked;
      counts.right = back.right;
      counts.played = from ? from.played : back.played;
      return back.bytes;
    }
    if (from) return null;
    note('savedUnread');
    set('cmi.suspend_data', '');
    commit();
    return null;
  })();

  window.lecternPlatform = {
    ready,
    learner: get(field.name),
    // A play starts: a fresh one counts its questions from none.
    start(resumed) {
      ended = false;
      firstAnswer = false;
      if (!resumed) { counts.asked = 0; counts.right = 0; }
    },
    asked() { counts.asked++; firstAnswer = true; },
    judged(matched) {
      if (firstAnswer && matched) counts.right++;
      firstAnswer = false;
      // A window closed mid-lesson loses at most this answer. The counts kept with the
      // bookmark stay those of its lesson switch, which a resume plays on from.
      queue = queue.then(() => { if (!finished) commit(); });
    },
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
    // The play ended with `status`: 0 after the end command, 130 when left with Ctrl-C.
    outcome(status) {
      if (finished) return;
      if (status === 130) {
        queue = queue.then(() => { set(field.exit, 'suspend'); commit(); });
        return;
      }
      ended = true;
      queue = queue.then(() => {
        set('cmi.suspend_data', '');
        set(field.exit, v12 ? '' : 'normal');
        if (status === 0) {
          const scaled = counts.asked ? counts.right / counts.asked : 1;
          const raw = Math.round(scaled * 100);
          set(field.min, 0);
          set(field.max, 100);
          set(field.raw, raw);
          const verdict = mastery === null ? null : scaled >= mastery ? 'passed' : 'failed';
          if (v12) {
            set(field.status, verdict || 'completed');
          } else {
            set('cmi.score.scaled', scaled);
            set(field.status, 'completed');
            if (verdict) set('cmi.success_status', verdict);
          }
        }
        commit();
      });
    },
  };
  window.addEventListener('pagehide', finish);
  window.addEventListener('beforeunload', finish);
})();
