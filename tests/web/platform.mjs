// platform.mjs: a learning platform for the browser tests: a page built on scorm-again
// that hosts a course's SCORM package in a frame, served over HTTP (a page opened from the
// disk may not look into its parent), and that logs every call the course makes to it.
import { execFileSync, spawnSync } from 'node:child_process';
import { rmSync, writeFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import * as t from './lib.mjs';

export const course = join(t.build, 'courses/demo');
const again = join(t.source, 'web/node_modules/scorm-again/dist');

// The platform's page: startLms(version, data, pkg, frame, quirk) makes the run-time with
// the learner's stored data (scorm-again's JSON form), logs each call (name, arguments,
// result) in the page's local storage, which outlives an unload, and opens the package's
// index.html in a frame ({width, height, allow} when given). A quirk makes its initialize
// answer "false" ('false'), throw ('throw'), or answer "false" the first time only ('once').
const platformPage = `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Platform</title>
<script src="/again/scorm12.js"></script><script src="/again/scorm2004.js"></script>
<style>iframe { width: 900px; height: 600px; border: 0; }</style></head>
<body><div id="frame"></div><script>
window.startLms = (version, data, pkg, size, quirk) => {
  localStorage.setItem('calls', '[]');
  const settings = { autocommit: false, lmsCommitUrl: false, logLevel: 5 };
  const api = version === '1.2' ? new Scorm12API(settings) : new Scorm2004API(settings);
  if (data) api.loadFromJSON(data);
  const names = version === '1.2'
    ? ['LMSInitialize', 'LMSFinish', 'LMSGetValue', 'LMSSetValue', 'LMSCommit']
    : ['Initialize', 'Terminate', 'GetValue', 'SetValue', 'Commit'];
  for (const name of names) {
    const real = api[name].bind(api);
    api[name] = (...args) => {
      const result = real(...args);
      const calls = JSON.parse(localStorage.getItem('calls'));
      calls.push([name, ...args.map(String), String(result)]);
      localStorage.setItem('calls', JSON.stringify(calls));
      return result;
    };
  }
  const init = names[0];
  const initialize = api[init];
  let tries = 0;
  api[init] = (...args) => {
    tries++;
    if (quirk === 'throw') throw new Error('the platform is down');
    if (quirk === 'false' || (quirk === 'once' && tries === 1)) return 'false';
    return initialize(...args);
  };
  window[version === '1.2' ? 'API' : 'API_1484_11'] = api;
  const frame = document.createElement('iframe');
  if (size) {
    frame.style.width = size.width + 'px';
    frame.style.height = size.height + 'px';
    if (size.allow !== undefined) frame.allow = size.allow;
  }
  frame.src = pkg + '/index.html';
  document.getElementById('frame').appendChild(frame);
};
</script></body></html>
`;

// Makes the package of each version of the course `of` (the demo unless told; the author's
// mastery 80) unpacked under the platform's folder work/lms-TAG (each test its own, as
// they run at once), and serves both; returns the platform page's address.
export async function startPlatform(tag, of = course) {
  const lms = join(t.work, 'lms-' + tag);
  rmSync(lms, { recursive: true, force: true });
  mkdirSync(lms, { recursive: true });
  writeFileSync(join(lms, 'platform.html'), platformPage);
  for (const [version, dir] of [['1.2', 'pkg12'], ['2004', 'pkg2004']]) {
    const zip = join(lms, dir + '.zip');
    execFileSync(t.kit, ['web', of, '--scorm', version, '--mastery', '80', '--out', zip]);
    execFileSync('unzip', ['-q', '-o', zip, '-d', join(lms, dir)]);
  }
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                  '.xml': 'application/xml' };
  const server = await t.serveFiles(
    (path) => (path.startsWith('/again/') ? join(again, path.slice(7)) : join(lms, path)), types);
  server.unref();
  return { address: `http://127.0.0.1:${server.address().port}/platform.html`, server };
}

// A page for frame `frame` that lib.mjs's helpers can drive: the frame's script, the
// page's keyboard.
export function inFrame(page, frame) {
  return {
    evaluate: (...a) => frame.evaluate(...a),
    waitForFunction: (...a) => frame.waitForFunction(...a),
    keyboard: page.keyboard,
    click: (s) => frame.click(s),
    focus: (s) => frame.focus(s),
  };
}

// Opens the platform with `data` and the package of `version` (in a frame of `size`, as
// startLms takes it, and with its `quirk`); returns {page, frame}, the frame once its player
// waits or has ended.
export async function launch(browser, address, version, data, size = null, quirk = null) {
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  await page.goto(address);
  await page.evaluate((v, d, p, s, q) => window.startLms(v, d, p, s, q), version, data,
                      version === '1.2' ? 'pkg12' : 'pkg2004', size, quirk);
  const handle = await page.waitForSelector('iframe');
  const frame = await handle.contentFrame();
  await frame.waitForFunction(() => window.lectern !== undefined, { timeout: 30000 });
  const driven = inFrame(page, frame);
  await t.settle(driven);
  await frame.focus('.xterm-helper-textarea');
  return { page, frame: driven, problems };
}

// The calls the course made, once its page is gone (the platform page is loaded again,
// which ends the frame's page as a learner's leaving does).
export async function callsAfterLeaving(page, address) {
  await page.goto(address);
  return page.evaluate(() => JSON.parse(localStorage.getItem('calls')));
}

// The last value set of each field, from `calls`.
export function lastValues(calls) {
  const values = {};
  for (const [name, field, value] of calls) {
    if (name === 'LMSSetValue' || name === 'SetValue') values[field] = value;
  }
  return values;
}

// What the kit's trace of the key script `keys` says: the lessons entered.
export function traced(keys) {
  const run = spawnSync(t.kit, ['run', course, '--keys', keys, '--trace'], { encoding: 'utf8' });
  return { entered: run.stderr.split('\n').filter((line) => /^enter /.test(line)).length };
}

// What lectern-kit verify makes of the record in `file`: its row of --csv as an object
// (verified, completed, score...), read by the column names.
export function verifiedRow(file) {
  const run = spawnSync(t.kit, ['verify', file, '--course', course, '--csv'], { encoding: 'utf8' });
  // A line of the table by the spreadsheet's rules: a quoted cell may hold a comma.
  const cellsOf = (line) => [...(line + ',').matchAll(/("(?:[^"]|"")*"|[^,]*),/g)]
    .map((m) => (m[1].startsWith('"') ? m[1].slice(1, -1).replace(/""/g, '"') : m[1]));
  const [head, row] = run.stdout.trim().split('\n');
  const names = cellsOf(head);
  const cells = cellsOf(row || '');
  return Object.fromEntries(names.map((n, k) => [n, cells[k] || '']));
}

// Types all of `keys` into the frame's play; returns its end.
export async function playAll(frame, keys, from = 0) {
  for (let k = from; k < keys.length; k++) {
    const s = await t.settle(frame);
    if (s.outcome !== null) break;
    await t.typeKey(frame, keys[k]);
  }
  return t.settle(frame);
}

// Each demo key script played whole under the platform of `version`: the calls and the
// values they leave (status, score, time, commits) are those of the play's own end. The
// 1.2 platform gives no mastery score, so the author's 80 judges; the 2004 one its own 0.5.
export async function wholePlays(version) {
  const v12 = version === '1.2';
  const { address, server } = await startPlatform(version);
  const data = v12 ? { cmi: { core: { student_name: 'Lovelace, Ada' } } }
    : { cmi: { learner_name: 'Lovelace, Ada', scaled_passing_score: '0.5' } };
  const call = v12 ? { init: 'LMSInitialize', set: 'LMSSetValue', commit: 'LMSCommit', end: 'LMSFinish' }
    : { init: 'Initialize', set: 'SetValue', commit: 'Commit', end: 'Terminate' };
  const status = v12 ? 'cmi.core.lesson_status' : 'cmi.completion_status';
  const scripts = ['tour', 'tour-timeout', 'lyon', 'edo', 'leave'];
  await t.withBrowser(async (browser) => {
    for (const name of scripts) {
      const keysFile = join(t.source, 'courses/tests', name + '.keys');
      const keys = t.readKeys(keysFile);
      const want = traced(keysFile);
      const { page, frame, problems } = await launch(browser, address, version, data);
      t.check(await frame.evaluate(() => window.lecternPlatform.learner) === 'Lovelace, Ada',
              `${name}: the learner's name comes from the platform`);
      const end = await playAll(frame, keys);
      const kit = t.kitRun(course, keys, keys.length);
      t.check(end.outcome && end.outcome.status === kit.status && end.outcome.message === kit.message,
              `${name}: the play ends as the kit's`, JSON.stringify(end.outcome));
      t.check(await frame.evaluate(() => Object.keys(localStorage).every((k) => !k.startsWith('lectern:'))),
              `${name}: no bookmark in local storage under a platform`);
      // The record the page offers at the end: lectern-kit verify replays it to its outcome.
      const record = await frame.evaluate(() => window.lecternRecord.text());
      const recordFile = join(t.work, `record-${version}-${name}.txt`);
      writeFileSync(recordFile, record || '');
      const verified = spawnSync(t.kit, ['verify', recordFile, '--course', course], { encoding: 'utf8' });
      t.check(verified.status === 0 && verified.stdout.includes(': Lovelace, Ada: reaches its outcome: '),
              `${name}: the page's record verifies`, verified.stdout + verified.stderr);
      const calls = await callsAfterLeaving(page, address);
      const values = lastValues(calls);
      const sets = calls.filter((c) => c[0] === call.set);
      const shown = calls.map((c) => c.join(' ')).join('\n');
      t.check(calls[0].join() === [call.init, '', 'true'].join(), `${name}: initialized first`, shown);
      t.check(sets[0] && sets[0][1] === status && sets[0][2] === 'incomplete',
              `${name}: incomplete is the first value set`, shown);
      t.check(calls.every((c) => c[c.length - 1] === 'true' || !/Set|Commit|Init|Finish|Term/.test(c[0])),
              `${name}: the platform took every value`, shown);
      const bookmarks = sets.filter((c) => c[1] === 'cmi.suspend_data' && c[2] !== '');
      t.check(bookmarks.length >= want.entered - 1 && bookmarks.every((c) => c[2].length <= 4096),
              `${name}: a bookmark at each switch, each within 4,096 characters`,
              bookmarks.map((c) => c[2].length).join(' '));
      const commits = calls.filter((c) => c[0] === call.commit).length;
      t.check(commits >= want.entered, `${name}: a commit at each switch and at the end`, commits);
      // The score and verdict the kit's replay of the page's record gives, and a headless
      // run of the key script, are the platform's.
      const row = verifiedRow(recordFile);
      t.check(row.verified === 'yes' && kit.status === end.outcome.status,
              `${name}: the record and a headless run end alike`, JSON.stringify(row));
      // The demo's numbers by its marks (docs/classroom.md gives them): the N of the title
      // page leaves with neither completion nor score.
      const demo = { tour: '60', 'tour-timeout': '71', lyon: '91', edo: '100', leave: '' };
      t.check(row.score === demo[name] && (row.completed === 'yes') === (name !== 'leave'),
              `${name}: the demo's score ${demo[name]}`, JSON.stringify(row));
      const score = v12 ? 'cmi.core.score' : 'cmi.score';
      if (row.completed !== 'yes') {
        t.check(values[score + '.raw'] === undefined && values[status] === 'incomplete' &&
                values['cmi.success_status'] === undefined,
                `${name}: no score and no completion for a play that declined`, JSON.stringify(values));
      } else {
        const raw = row.score;
        const scaled = Number(raw) / 100;
        t.check(values[score + '.raw'] === raw && values[score + '.min'] === '0' &&
                values[score + '.max'] === '100', `${name}: the score ${raw}`, JSON.stringify(values));
        if (v12) {
          t.check(values[status] === (scaled >= 0.8 ? 'passed' : 'failed'), `${name}: judged against 80`,
                  values[status]);
        } else {
          t.check(values[status] === 'completed' &&
                  values['cmi.success_status'] === (scaled >= 0.5 ? 'passed' : 'failed') &&
                  Math.round(Number(values['cmi.score.scaled']) * 100) === Number(raw),
                  `${name}: completed and judged against 0.5`, JSON.stringify(values));
        }
      }
      if (v12) {
        t.check(values['cmi.core.exit'] === '', `${name}: exit "" after the end`);
        t.check(/^\d{2,4}:\d\d:\d\d$/.test(values['cmi.core.session_time']), `${name}: the session time`,
                values['cmi.core.session_time']);
        t.check(values['cmi.suspend_data'] === '', `${name}: no bookmark kept after the end`);
      } else {
        t.check(values['cmi.exit'] === 'normal', `${name}: exit normal after the end`);
        t.check(/^PT\d+H\d+M\d+S$/.test(values['cmi.session_time']), `${name}: the session time`,
                values['cmi.session_time']);
        t.check(/^lectern2 [0-9a-f]{16} ended$/.test(values['cmi.suspend_data']),
                `${name}: an ended play leaves a non-empty mark, not its bookmark`, values['cmi.suspend_data']);
      }
      // One interaction for each scored question answered: fill-in, the first answer, its
      // result and latency, with an id a 1.2 platform takes (no blanks).
      const ids = Object.keys(values).filter((k) => /^cmi\.interactions\.\d+\.id$/.test(k));
      const results = ids.map((k) => values[k.replace(/id$/, 'result')]);
      t.check(ids.length > 0 || name === 'leave', `${name}: interactions sent`, JSON.stringify(values));
      t.check(ids.every((k) => (v12 ? /^[A-Za-z0-9_-]+$/ : /^urn:lectern:[0-9a-f]{16}:[A-Za-z0-9_-]+$/)
        .test(values[k]) && values[k.replace(/id$/, 'type')] === 'fill-in' &&
        values[k.replace(/id$/, 'latency')] !== undefined),
              `${name}: each interaction is whole`, JSON.stringify(values));
      t.check(results.every((r) => r === 'correct' || r === (v12 ? 'wrong' : 'incorrect')),
              `${name}: each interaction's result`, JSON.stringify(results));
      t.check(calls[calls.length - 1][0] === call.end, `${name}: finished last`, shown);
      t.check(problems.length === 0, `${name}: page errors`, problems.join('\n'));
      await page.close();
    }
  });
  server.close();
  t.finish();
}
