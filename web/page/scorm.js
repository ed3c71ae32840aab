// scorm.js: a course's page inside a learning platform: status, score, time, the scored
// questions and resume through the platform's SCORM run-time API, for a package that
// lectern-kit web made. The player's module counts the score; this script reports it, and
// takes nothing from the platform that it has not checked.
'use strict';
(function () {
  const course = window.lecternCourse;
  if (!course || !course.scorm) return;  // a plain site never looks for a platform
  const v12 = course.scorm === '1.2';
  const session = window.lecternScormSession(v12);  // scorm_session.js
  if (!session) return;
  const { field, get, set, commit } = session;
  // suspend_data holds at most this many characters in each version.
  const room = v12 ? 4096 : 64000;
  let values = null;  // the values' forms (scorm_values.js), once the page is there

  // A note atop the page, in the page's words (words.js) of `key`.
  function note(key) {
    const p = document.createElement('p');
    p.id = 'platform-note';
    p.setAttribute('role', 'status');
    window.lecternWords.put(p, key);
    const main = document.querySelector('main') || document.body;
    main.insertBefore(p, main.firstChild);
  }

  // A platform that would not start a session is said on the page, and the course plays
  // without it.
  if (!session.up) {
    const say = () => note('platformDown');
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', say);
    else say();
    // A platform that keeps nothing: no bookmark goes to the browser's storage either.
    window.lecternPlatform = { ready: Promise.resolve(null), learner: '', bookmark() {} };
    window.lectern.load(part(window.lecternPlatform, {}, null, null));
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

  const reports = window.lecternScormReport(session, v12, course.mastery);  // scorm_report.js

  const seconds = () => counts.played + Math.round((Date.now() - started) / 1000);

  function finish() {
    if (finished) return;
    finished = true;
    if (!ended) set(field.exit, 'suspend');
    set(field.time, values.duration(Math.round((Date.now() - started) / 1000)));
    commit();
    session.finish();
  }

  // Where the play resumes: the bookmark's bytes when the platform says the learner
  // resumes and its suspend_data is whole and of this course, else null (a note says once
  // why a saved place was not used). Its counts wait for the player to accept the bookmark.
  const resumeFrom = async () => {
    // Handed over: the session's own suspend_data, its start and its time before it.
    const from = session.handed ? await session.handed : null;
    if (from) started = from.started;
    if (!from && get(field.entry) !== 'resume') return null;
    const kept = get('cmi.suspend_data');
    if (kept === '' || kept === values.endedMark) return null;
    let back = null;
    try { back = await values.unpack(kept); } catch (e) { back = null; }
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
  };

  window.lecternPlatform = {
    ready: null,  // once the page is there: the resumed play's bytes, or null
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
      if (!finished) reports.question(result, values);
    },
    // The page goes on in a window of its own once `gone` (the play here ended) resolves:
    // that page takes this session (scorm_session.js's handed), and this one ends nothing.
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
        const text = await values.pack(copy, snapshot);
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
        set('cmi.suspend_data', v12 ? '' : values.endedMark);
        set(field.exit, v12 ? '' : 'normal');
        if (status === 0 && verdict && verdict.completed) reports.completed(verdict);
        commit();
      });
    },
  };

  // The platform hears the play, and the page of the platform, through the page's channel;
  // the session ends with the page, or with the part when the page lets it go. `begin`
  // starts the platform's work once the page is there.
  function part(platform, hooks, begin, end) {
    let heard = [];
    return {
      activate(page) {
        if (begin) begin(page);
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
  }, (page) => {
    values = window.lecternScormValues(v12, course.fingerprint, page);
    platform.ready = resumeFrom();
  }, finish));
})();
