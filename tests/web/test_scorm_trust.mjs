// test_scorm_trust.mjs: the page under a platform takes nothing it has not checked, in 1.2
// and 2004: a platform that will not start a session is said on the page (tried twice, and
// nothing kept on the machine); a saved place with counts out of range is refused whole; a
// saved place the player refuses brings no counts; a pass is never taken back by a worse
// play; a browse visit sends no score or status.
import { deflateRawSync } from 'node:zlib';
import { join } from 'node:path';
import * as t from './lib.mjs';
import * as p from './platform.mjs';

const { address, server } = await p.startPlatform('trust');
const fingerprint = (await import('node:fs')).readFileSync(
  join(t.work, 'lms-trust', 'pkg12', 'course.js'), 'utf8').match(/fingerprint: "([0-9a-f]{16})"/)[1];
const keysOf = (name) => t.readKeys(join(t.source, 'courses/tests', name + '.keys'));

// The page's check of a saved place: a CRC-32 of its text.
function crc32(text) {
  let c = 0xFFFFFFFF;
  for (let i = 0; i < text.length; i++) {
    c ^= text.charCodeAt(i);
    for (let k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  }
  return ((c ^ 0xFFFFFFFF) >>> 0).toString(16).padStart(8, '0');
}
// A saved place whose checksum is right, with the counts and bookmark bytes given.
function saved(asked, right, bytes) {
  const body = ['lectern2', fingerprint, asked, right, 0, deflateRawSync(bytes).toString('base64')].join(' ');
  return body + ' ' + crc32(body);
}
const note = (frame) => frame.evaluate(() => {
  const n = document.getElementById('platform-note');
  return n ? n.textContent : null;
});

await t.withBrowser(async (browser) => {
  for (const version of ['1.2', '2004']) {
    const v12 = version === '1.2';
    const init = v12 ? 'LMSInitialize' : 'Initialize';
    const status = v12 ? 'cmi.core.lesson_status' : 'cmi.completion_status';
    const raw = v12 ? 'cmi.core.score.raw' : 'cmi.score.raw';
    const core = (fields) => (v12 ? { cmi: { core: fields.core, suspend_data: fields.suspend } }
      : { cmi: { ...fields.flat, suspend_data: fields.suspend } });

    // A session the platform will not start: tried twice, then said; no bookmark in the
    // browser's storage, though the course plays.
    for (const quirk of ['false', 'throw']) {
      const { page, frame, problems } = await p.launch(browser, address, version, null, null, quirk);
      t.check(/cannot be saved here/.test(await note(frame) || ''), `${version} ${quirk}: said on the page`);
      await t.typeKey(frame, keysOf('tour')[0]);
      await t.settle(frame);
      t.check(await frame.evaluate(() => Object.keys(localStorage).every((k) => !k.startsWith('lectern:'))),
              `${version} ${quirk}: nothing kept on this machine`);
      const calls = await p.callsAfterLeaving(page, address);
      t.check(calls.length === 0, `${version} ${quirk}: no call after a refused session`, JSON.stringify(calls));
      t.check(problems.length === 0, `${version} ${quirk}: page errors`, problems.join('\n'));
      await page.close();
    }
    {
      const { page, frame } = await p.launch(browser, address, version, null, null, 'once');
      t.check(await note(frame) === null, `${version}: a session started at the second try plays on`);
      const values = p.lastValues(await p.callsAfterLeaving(page, address));
      t.check(values[status] === 'incomplete', `${version}: and reports`, JSON.stringify(values));
      await page.close();
    }

    // Counts no play can reach (more right than asked) under a right checksum: refused whole.
    {
      const data = core({ core: { entry: 'resume' }, flat: { entry: 'resume' },
                          suspend: saved(2, 5, Buffer.from('x')) });
      const { page, frame } = await p.launch(browser, address, version, data);
      t.check(/could not be read/.test(await note(frame) || ''), `${version}: counts out of range refuse the saved place`);
      await page.close();
    }
    // A saved place whose bookmark the player refuses: the play starts again and its
    // counts are not taken (five asked, none right, would bring edo's 100 down).
    {
      const data = core({ core: { entry: 'resume' }, flat: { entry: 'resume' },
                          suspend: saved(5, 0, Buffer.from('not a bookmark of this course')) });
      const { page, frame, problems } = await p.launch(browser, address, version, data);
      const end = await p.playAll(frame, keysOf('edo'));
      t.check(end.outcome && end.outcome.status === 0, `${version}: edo ends`);
      const values = p.lastValues(await p.callsAfterLeaving(page, address));
      t.check(values[raw] === '100', `${version}: a refused bookmark brings no counts`, JSON.stringify(values));
      t.check(problems.length === 0, `${version}: page errors`, problems.join('\n'));
      await page.close();
    }

    // Passed before: a worse play (the tour, 60 against 80 or 0.5... under 2004 the
    // platform's 0.7) takes neither the pass nor the higher score back.
    {
      const data = v12 ? { cmi: { core: { lesson_status: 'passed', score: { raw: '100' } } } }
        : { cmi: { completion_status: 'completed', success_status: 'passed', scaled_passing_score: '0.7',
                   score: { raw: '100', scaled: '1' } } };
      const { page, frame } = await p.launch(browser, address, version, data);
      await p.playAll(frame, keysOf('tour'));
      const calls = await p.callsAfterLeaving(page, address);
      const values = p.lastValues(calls);
      t.check((v12 ? values[status] === 'passed' : values['cmi.success_status'] === 'passed') &&
              values[raw] === undefined, `${version}: a pass stands after a worse play`, JSON.stringify(values));
      t.check(calls.some((c) => c[0] === init), `${version}: the worse play ran`);
      await page.close();
    }

    // Browse: the course plays, and no status or score goes to the platform.
    {
      const data = v12 ? { cmi: { core: { lesson_mode: 'browse' } } } : { cmi: { mode: 'browse' } };
      const { page, frame } = await p.launch(browser, address, version, data);
      await p.playAll(frame, keysOf('edo'));
      const values = p.lastValues(await p.callsAfterLeaving(page, address));
      t.check(values[status] === undefined && values[raw] === undefined &&
              !Object.keys(values).some((k) => k.startsWith('cmi.interactions')),
              `${version}: a browse visit sends no status or score`, JSON.stringify(values));
      await page.close();
    }
  }
});
server.close();

// A course in a character set: each interaction's answer is Unicode text, its letters
// decoded (2004's learner_response; 1.2's student_response likewise).
const fr = await p.startPlatform('trust-fr', join(t.build, 'courses/demo-fr'));
await t.withBrowser(async (browser) => {
  for (const version of ['1.2', '2004']) {
    const { page, frame, problems } = await p.launch(browser, fr.address, version, null);
    // Typed as a French keyboard types them: a key press that makes the letter.
    const session = await page.createCDPSession();
    const letter = async (l) => {
      await session.send('Input.dispatchKeyEvent', { type: 'keyDown', key: l, text: l, unmodifiedText: l });
      await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: l });
    };
    for (const [plain, accented, rest] of [['O', '', ''], ['bogot', 'á', ''], ['bras', 'í', 'lia']]) {
      await t.settle(frame, plain === 'O');  // then past the wait for a habitual Enter
      await page.keyboard.type(plain);
      if (accented) await letter(accented);
      await page.keyboard.type(rest);
      if (plain !== 'O') await page.keyboard.press('Enter');
    }
    await t.settle(frame);
    await new Promise((r) => setTimeout(r, 200));
    const values = p.lastValues(await p.callsAfterLeaving(page, fr.address));
    const answers = Object.keys(values).filter((k) => /response$/.test(k)).map((k) => values[k]);
    t.check(answers.includes('BOGOTÁ') && answers.includes('BRASÍLIA'),
            `${version}: the French demo's answers in their letters`, JSON.stringify(answers));
    t.check(problems.length === 0, `${version} French: page errors`, problems.join('\n'));
    await page.close();
  }
});
fr.server.close();
t.finish();
