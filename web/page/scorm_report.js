// scorm_report.js: what a learning platform's reports show of a play: the attempt's status,
// its score and each scored question's first answer, never taking back a better play's
// pass or score. scorm.js tells it when.
'use strict';
// The reports of the session `session` (scorm_session.js) in version 1.2 (`v12`) or 2004,
// with the author's mastery in percent (or undefined). Made as the page loads: the attempt
// is marked begun unless it is done already.
window.lecternScormReport = function (session, v12, authorMastery) {
  const { field, get, set } = session;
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
    : typeof authorMastery === 'number' ? authorMastery / 100 : null;
  // Interactions follow those the platform holds already (from earlier visits).
  const held = parseInt(get('cmi.interactions._count'), 10);
  let interaction = Number.isInteger(held) && held >= 0 ? held : 0;

  return {
    reporting,
    // A scored question's first answer, as an interaction, in the forms of `values`.
    question(result, values) {
      if (!reporting) return;
      const n = 'cmi.interactions.' + interaction++ + '.';
      set(n + 'id', values.questionId(result));
      set(n + 'type', 'fill-in');
      set(n + (v12 ? 'student_response' : 'learner_response'), values.response(result.answer));
      set(n + 'result', result.right ? 'correct' : v12 ? 'wrong' : 'incorrect');
      set(n + 'latency', values.span(result.latency));
    },
    // A completed play's status and score, never below the attempt's best so far.
    completed(verdict) {
      if (!reporting) return;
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
    },
  };
};
