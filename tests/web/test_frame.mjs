// test_frame.mjs: the page in a learning platform's 445x666 frame (Moodle's default display
// in a 1000x700 window) with a mouse: all 80 columns in view, no phone notice; its enlarge
// control gives full screen where the frame may have it, and else the page in its own
// window, which goes on from the place kept with the frame's session to one score; a window
// closed mid-lesson has the answers before it committed, keeps the bookmark of the lesson's
// switch and, resumed, names the lesson and scores as a straight play. Screenshots in
// web-tests/frame-NAME.png.
import { join } from 'node:path';
import * as t from './lib.mjs';
import * as p from './platform.mjs';

const { address, server } = await p.startPlatform('frame');
// The tour with an Enter after every answer: each switch comes on a key typed.
const keysFile = join(t.source, 'courses/tests/tour-enter.keys');
const keys = t.readKeys(keysFile);
// The tour's score by the demo's marks, as docs/classroom.md gives it and verify counts it.
const straightRaw = '60';
const moodle = { width: 445, height: 666 };
const calls = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('calls')));
const kept = (list) => list.filter((c) => c[1] === 'cmi.suspend_data' && c[2] !== '');

function compare(got, k, where) {
  const kit = t.kitRun(p.course, keys, k);
  t.check(t.sameScreen(got.screen, kit.screen) && got.cursor.join() === kit.cursor.join(),
          `${where} (before key ${k})`,
          `page ${got.cursor}:\n${got.screen.join('\n')}\nkit ${kit.cursor}:\n${kit.screen.join('\n')}`);
}

// Types keys from `from` until `switches` bookmarks went to the platform; returns the next key.
async function playUntilSwitches(page, frame, switches, from = 0) {
  let k = from;
  while (kept(await calls(page)).length < switches && k < keys.length) {
    await t.typeKey(frame, keys[k++]);
    await t.settle(frame);
    await new Promise((r) => setTimeout(r, 50));  // the bookmark is compressed first
  }
  return k;
}

// The screen's columns out of view (not scrolled), the font, the phone notice, and that
// the pointer is no phone's (a headless browser has none).
const geometry = () => {
  const box = document.querySelector('.xterm-screen').getBoundingClientRect();
  const view = document.getElementById('view').getBoundingClientRect();
  const cw = box.width / 80;
  const hidden = [];
  for (let c = 0; c < 80; c++) {
    const x0 = box.left + c * cw;
    if (x0 < view.left - 0.5 || x0 + cw > view.right + 0.5 || x0 + cw > innerWidth + 0.5) hidden.push(c);
  }
  return { hidden, font: parseFloat(getComputedStyle(document.querySelector('.xterm-rows')).fontSize),
           turn: !document.getElementById('turn').hidden, fine: !matchMedia('(pointer: coarse)').matches,
           scrolls: document.documentElement.scrollWidth > innerWidth, width: innerWidth };
};

await t.withBrowser(async (browser) => {
  // The frame that may not go full screen: the enlarge control opens the page on its own,
  // in either version.
  let page, frame, problems, list;
  for (const version of ['1.2', '2004']) {
    const v12 = version === '1.2';
    const [init, end, raw] = v12 ? ['LMSInitialize', 'LMSFinish', 'cmi.core.score.raw']
      : ['Initialize', 'Terminate', 'cmi.score.raw'];
    ({ page, frame, problems } = await p.launch(browser, address, version, null,
                                                { ...moodle, allow: "fullscreen 'none'" }));
    const g = await frame.evaluate(geometry);
    t.check(g.fine && g.width === 445 && g.hidden.length === 0 && !g.scrolls && !g.turn,
            `${version}: a 445 px frame: all 80 columns in view, no phone notice`, JSON.stringify(g));
    if (v12) await page.screenshot({ path: join(t.work, 'frame-moodle.png') });
    const k = await playUntilSwitches(page, frame, 3);  // at the continents, an untimed question
    t.check(await frame.evaluate(() => document.getElementById('enlarge').textContent) === 'Open in its own window',
            `${version}: the enlarge control offers its own window`);
    const opened = browser.waitForTarget((target) => target.url().endsWith(`/${v12 ? 'pkg12' : 'pkg2004'}/index.html#resume`),
                                         { timeout: 10000 });
    await frame.click('#enlarge');
    const own = await (await opened).page();
    const ownProblems = [];
    own.on('pageerror', (e) => ownProblems.push(e.message));
    await own.waitForFunction(() => window.lectern !== undefined && window.lectern.waiting() !== null,
                              { timeout: 30000 });
    compare(await t.state(own), k, `${version}: the own window goes on from the place kept`);
    t.check(await frame.evaluate(() => !document.getElementById('away').hidden &&
                                 document.getElementById('view').offsetParent === null),
            `${version}: the frame says the course goes on elsewhere`);
    await own.focus('.xterm-helper-textarea');
    const ended = await p.playAll(own, keys, k);
    t.check(ended.outcome && ended.outcome.status === 0, `${version}: the play in its own window ends`,
            JSON.stringify(ended.outcome));
    await own.close({ runBeforeUnload: true });
    await new Promise((r) => setTimeout(r, 300));
    list = await calls(page);
    const shown = list.map((c) => c.join(' ')).join('\n');
    t.check(list.filter((c) => c[0] === init).length === 1 && list.filter((c) => c[0] === end).length === 1 &&
            list[list.length - 1][0] === end, `${version}: one session: initialized once, finished once, last`, shown);
    t.check(p.lastValues(list)[raw] === straightRaw, `${version}: and scored as a straight play`,
            JSON.stringify(p.lastValues(list)));
    t.check(problems.length === 0 && ownProblems.length === 0, `${version}: page errors`,
            problems.concat(ownProblems).join('\n'));
    await page.close();
  }

  // A frame that may go full screen (of the platform's own address): full screen and back.
  ({ page, frame, problems } = await p.launch(browser, address, '1.2', null, moodle));
  const before = (await frame.evaluate(geometry)).font;
  t.check(await frame.evaluate(() => document.getElementById('enlarge').textContent) === 'Full screen',
          'the enlarge control offers full screen');
  await frame.click('#enlarge');
  await frame.waitForFunction(() => document.fullscreenElement !== null && innerWidth > 445, { timeout: 10000 });
  await new Promise((r) => setTimeout(r, 300));
  const full = await frame.evaluate(geometry);
  t.check(full.font > before && full.hidden.length === 0, 'full screen: a larger font', JSON.stringify([before, full]));
  await page.screenshot({ path: join(t.work, 'frame-full.png') });
  t.check(await frame.evaluate(() => document.getElementById('enlarge').textContent) === 'Leave full screen',
          'and the control leaves it');
  await frame.click('#enlarge');
  await frame.waitForFunction(() => document.fullscreenElement === null && innerWidth === 445, { timeout: 10000 });
  await page.close();

  // A window closed mid-lesson: every judged answer was committed, the bookmark is the
  // switch's; resumed, the page names its lesson and the play counts nothing twice.
  ({ page, frame, problems } = await p.launch(browser, address, '1.2', null, moodle));
  const atSwitch = await playUntilSwitches(page, frame, 3);
  const lesson = await frame.evaluate(() => document.getElementById('where').textContent);
  const commitsIn = (list) => list.filter((c) => c[0] === 'LMSCommit').length;
  let m = atSwitch, commits = 0, mid = 0;
  // Two answers of the lesson before its next switch, each ended by Enter.
  while (m < keys.length && mid < 2) {
    const before = await calls(page);
    await t.typeKey(frame, keys[m++]);
    await t.settle(frame);
    await new Promise((r) => setTimeout(r, 50));
    const after = await calls(page);
    if (kept(after).length > 3) break;
    if (keys[m - 1].code === 13) {
      mid++;
      if (commitsIn(after) > commitsIn(before)) commits++;
    }
  }
  t.check(mid === 2 && commits === 2, 'a commit after each answer judged mid-lesson', `${mid} answers, ${commits} commits`);
  list = await p.callsAfterLeaving(page, address);
  const saved = p.lastValues(list)['cmi.suspend_data'];
  t.check(kept(list).length === 3 && saved === kept(list)[2][2], 'the bookmark kept is the switch\'s');
  const resume = { cmi: { core: { entry: 'resume', lesson_status: 'incomplete' }, suspend_data: saved } };
  ({ page, frame, problems } = await p.launch(browser, address, '1.2', resume, moodle));
  t.check(lesson !== '' && await frame.evaluate(() => document.getElementById('where').textContent) === lesson,
          'after the resume the header names the lesson', lesson);
  compare(await t.settle(frame), atSwitch, 'the play resumes at the switch');
  const resumed = await p.playAll(frame, keys, atSwitch);
  t.check(resumed.outcome && resumed.outcome.status === 0, 'the resumed play ends');
  const values = p.lastValues(await p.callsAfterLeaving(page, address));
  t.check(values['cmi.core.score.raw'] === straightRaw, 'and counts nothing twice',
          `${values['cmi.core.score.raw']} ${straightRaw}`);
  t.check(problems.length === 0, 'page errors', problems.join('\n'));
  await page.close();
});
server.close();
t.finish();
