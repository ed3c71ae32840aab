// test_scorm_resume.mjs: a play inside a learning platform, left mid-way, resumes from the
// platform's suspend_data after a reload and in another browser profile, with its score; a
// damaged or foreign suspend_data starts again with one note; a completed course is never
// made incomplete again; the package opened without a platform plays as a plain site.
import { join } from 'node:path';
import * as t from './lib.mjs';
import * as p from './platform.mjs';

const { address, server } = await p.startPlatform('resume');
// The tour with an Enter after every answer: each switch comes on a key typed.
const keysFile = join(t.source, 'courses/tests/tour-enter.keys');
const keys = t.readKeys(keysFile);
// The straight tour's score, as the kit's replay of its keys counts it.
let straightRaw = null;

function compare(got, k, where) {
  const kit = t.kitRun(p.course, keys, k);
  t.check(t.sameScreen(got.screen, kit.screen) && got.cursor.join() === kit.cursor.join(),
          `${where} (before key ${k})`,
          `page ${got.cursor}:\n${got.screen.join('\n')}\nkit ${kit.cursor}:\n${kit.screen.join('\n')}`);
}

// Types keys from 0 until `switches` bookmarks went to the platform; returns the next key.
async function playUntilSwitches(page, frame, switches) {
  const kept = () => page.evaluate(() => JSON.parse(localStorage.getItem('calls'))
    .filter((c) => c[1] === 'cmi.suspend_data' && c[2] !== '').length);
  let k = 0;
  while ((await kept()) < switches && k < keys.length) {
    await t.typeKey(frame, keys[k++]);
    await t.settle(frame);
    await new Promise((r) => setTimeout(r, 50));  // the bookmark is compressed first
  }
  return k;
}

// The whole tour under 1.2, for the figure: the suspend_data's length at every switch.
const sizes = [];
await t.withBrowser(async (browser) => {
  const { page, frame } = await p.launch(browser, address, '1.2', null);
  await p.playAll(frame, keys);
  const calls = await p.callsAfterLeaving(page, address);
  for (const c of calls) if (c[1] === 'cmi.suspend_data' && c[2] !== '') sizes.push(c[2].length);
  straightRaw = p.lastValues(calls)['cmi.core.score.raw'];
});
t.check(straightRaw === '60', 'the straight tour scores 60 (6 of 10 scored questions)', straightRaw);
console.log(`suspend_data at each switch of the tour (1.2): ${sizes.join(' ')}; largest ${Math.max(...sizes)}`);
t.check(sizes.length > 0 && Math.max(...sizes) <= 4096, 'every bookmark fits SCORM 1.2');

let saved12 = null;
await t.withBrowser(async (browser) => {
  // Left after three switches by leaving the page: suspended, with the bookmark kept.
  let { page, frame, problems } = await p.launch(browser, address, '1.2', null);
  const k = await playUntilSwitches(page, frame, 3);
  const left = await t.settle(frame);
  compare(left, k, 'the screen when the page is left');
  let calls = await p.callsAfterLeaving(page, address);
  let values = p.lastValues(calls);
  t.check(values['cmi.core.exit'] === 'suspend' && values['cmi.core.lesson_status'] === 'incomplete' &&
          calls[calls.length - 1][0] === 'LMSFinish', 'leaving suspends and finishes',
          JSON.stringify(values));
  saved12 = values['cmi.suspend_data'];
  t.check(/^lectern2 [0-9a-f]{16} \d+ \d+ \d+ [A-Za-z0-9+/=]+ [0-9a-f]{8}$/.test(saved12),
          'suspend_data is the whole bookmark', saved12);

  // The platform says the learner resumes: the play goes on where it was, and its score
  // counts the questions answered before the leaving.
  const resume = { cmi: { core: { entry: 'resume', lesson_status: 'incomplete' }, suspend_data: saved12 } };
  ({ page, frame, problems } = await p.launch(browser, address, '1.2', resume));
  compare(await t.settle(frame), k, 'the resumed screen');
  const end = await p.playAll(frame, keys, k);
  t.check(end.outcome && end.outcome.status === 0, 'the resumed play ends', JSON.stringify(end.outcome));
  calls = await p.callsAfterLeaving(page, address);
  values = p.lastValues(calls);
  t.check(values['cmi.core.score.raw'] === straightRaw,
          'the resumed play scores as the straight one', `${values['cmi.core.score.raw']} ${straightRaw}`);
  t.check(problems.length === 0, 'page errors', problems.join('\n'));

  // A completed course started again stays completed.
  const done = { cmi: { core: { entry: '', lesson_status: 'passed' } } };
  ({ page, frame } = await p.launch(browser, address, '1.2', done));
  calls = await p.callsAfterLeaving(page, address);
  t.check(!calls.some((c) => c[0] === 'LMSSetValue' && c[2] === 'incomplete'),
          'a passed course is not made incomplete', JSON.stringify(calls));

  // A damaged suspend_data, and one of another course: the course starts again, with a
  // note, and the value is cleared so that the note comes once.
  const damaged = saved12.slice(0, 40) + (saved12[40] === 'A' ? 'B' : 'A') + saved12.slice(41);
  for (const [what, text] of [['damaged', damaged], ['foreign', 'x'.repeat(500)],
                              ['cut short', saved12.slice(0, saved12.length - 30)]]) {
    const data = { cmi: { core: { entry: 'resume' }, suspend_data: text } };
    ({ page, frame, problems } = await p.launch(browser, address, '1.2', data));
    compare(await t.settle(frame), 0, `a ${what} suspend_data starts again`);
    const note = await frame.evaluate(() => {
      const n = document.getElementById('platform-note');
      return n ? n.textContent : null;
    });
    t.check(note !== null && /could not be read/.test(note), `a ${what} suspend_data is noted`, note);
    calls = await p.callsAfterLeaving(page, address);
    t.check(calls.some((c) => c[1] === 'cmi.suspend_data' && c[2] === ''),
            `a ${what} suspend_data is cleared`);
    t.check(problems.length === 0, `${what}: page errors`, problems.join('\n'));
  }

  // Without a platform the package's page is the plain site: local storage keeps the
  // bookmark, and no note.
  const plain = await t.open(browser, address.replace('platform.html', 'pkg12/index.html'));
  await t.settle(plain);
  compare(await t.state(plain), 0, 'without a platform the course plays');
  await plain.focus('.xterm-helper-textarea');
  await t.typeKey(plain, keys[0]);
  await t.settle(plain, false);  // past the wait for a habitual Enter
  t.check(await plain.evaluate(() => localStorage.getItem('lectern:' + location.pathname.replace(/\/index\.html$/, '/')) !== null &&
                               window.lecternPlatform === undefined),
          'without a platform the bookmark goes to local storage');
});

// Left with Ctrl-C under 2004 and resumed in another browser profile (another machine).
let saved2004 = null, k2004 = 0;
await t.withBrowser(async (browser) => {
  const { page, frame } = await p.launch(browser, address, '2004', null);
  k2004 = await playUntilSwitches(page, frame, 3);  // at the continents, an untimed question
  await t.settle(frame);
  await t.press(frame, 3);
  await frame.waitForFunction(() => window.lectern.outcome() !== null, { timeout: 10000 });
  await new Promise((r) => setTimeout(r, 100));
  const calls = await p.callsAfterLeaving(page, address);
  const values = p.lastValues(calls);
  t.check(values['cmi.exit'] === 'suspend' && values['cmi.completion_status'] === 'incomplete',
          'Ctrl-C suspends', JSON.stringify(values));
  saved2004 = values['cmi.suspend_data'];
});
await t.withBrowser(async (browser) => {
  const data = { cmi: { entry: 'resume', completion_status: 'incomplete', suspend_data: saved2004 } };
  const { page, frame, problems } = await p.launch(browser, address, '2004', data);
  compare(await t.settle(frame), k2004, 'resumed in another profile');
  const end = await p.playAll(frame, keys, k2004);
  t.check(end.outcome && end.outcome.status === 0, 'the play resumed elsewhere ends');
  const values = p.lastValues(await p.callsAfterLeaving(page, address));
  t.check(values['cmi.score.raw'] === straightRaw && values['cmi.completion_status'] === 'completed',
          'and scores as the straight one', JSON.stringify(values));
  t.check(problems.length === 0, 'page errors', problems.join('\n'));
});
server.close();
t.finish();
