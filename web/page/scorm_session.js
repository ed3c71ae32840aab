// scorm_session.js: the learning platform's SCORM run-time as the page finds it: the API
// object in this window, the frames above it or the window that opened it, its calls and
// field names in either version, and the session it opens. scorm.js reports through it.
'use strict';
// The platform's session for version 1.2 (`v12`) or 2004, or null when no platform is
// there. `up` is false when the platform refused to start one; `handed` the session a page
// in another window handed over to this one (a promise of its start and its time), or null.
window.lecternScormSession = function (v12) {
  const apiName = v12 ? 'API' : 'API_1484_11';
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
  if (!api) return null;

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

  // The platform's session, tried twice: a platform that answers false or throws twice
  // keeps nothing of this play.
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
  const up = handed !== null || initialize() || initialize();

  return {
    up,
    handed,
    field,
    get: (name) => { try { return String(api[call.get](name) ?? ''); } catch (e) { return ''; } },
    set: (name, value) => { try { api[call.set](name, String(value)); } catch (e) { /* refused */ } },
    commit: () => { try { api[call.commit](''); } catch (e) { /* the platform's own fault */ } },
    // Ends the session; the page says nothing to the platform after it.
    finish: () => { try { api[call.finish](''); } catch (e) { /* gone with the platform */ } },
  };
};
