// test_record.mjs: a plain site offers "Save my record" at the end of a play from the
// start, with the name the learner types (asked for before saving), and lectern-kit verify
// replays that record to its outcome; a play left with Ctrl-C offers its unfinished
// record; a resumed play offers none (its first keys are not in the page).
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import * as t from './lib.mjs';

const course = join(t.build, 'courses/demo');
const address = t.makeSite(course, 'record-site');
const keys = t.readKeys(join(t.source, 'courses/tests/lyon.keys'));

await t.withBrowser(async (browser) => {
  const page = await t.open(browser, address);
  for (const key of keys) {
    if ((await t.settle(page)).outcome !== null) break;
    await t.typeKey(page, key);
  }
  const end = await t.settle(page);
  t.check(end.outcome && end.outcome.status === 0, 'the play ends', JSON.stringify(end.outcome));
  t.check(await page.evaluate(() => !document.getElementById('record').hidden &&
                              !document.getElementById('learner').closest('label').hidden),
          '"Save my record" is offered with a name to type');
  // The name is asked for before anything is saved.
  await page.click('#save-record');
  t.check(await page.evaluate(() => !document.getElementById('record-name-asked').hidden &&
                              document.activeElement === document.getElementById('learner')),
          'saving without a name asks for it first');
  t.check(await page.evaluate(() => /your teacher/.test(document.getElementById('record-what').textContent)),
          'the page says what the file is for');
  await page.type('#learner', 'Émile Zola');
  const fileName = await page.evaluate(() => window.lecternRecord.fileName());
  t.check(fileName === 'Emile-Zola-' + fileName.split('-').slice(2).join('-') &&
          /-record\.txt$/.test(fileName) && !/unfinished/.test(fileName),
          'the file is named after the learner and the course', fileName);
  const record = await page.evaluate(() => window.lecternRecord.text());
  const file = join(t.work, 'record-plain.txt');
  writeFileSync(file, record || '');
  const verified = spawnSync(t.kit, ['verify', file, '--course', course], { encoding: 'utf8' });
  t.check(verified.status === 0 &&
          verified.stdout.includes(': Émile Zola: reaches its outcome: completed'),
          'the record verifies, with the typed name', verified.stdout + verified.stderr);
  const csv = spawnSync(t.kit, ['verify', file, '--course', course, '--csv'], { encoding: 'utf8' });
  t.check(csv.stdout.split('\n')[1].startsWith(file + ',Émile Zola,yes,'),
          'the table has the name as typed', csv.stdout);

  // Left with Ctrl-C mid-way: an unfinished record, named so, which verify passes as left
  // at its lesson.
  await page.goto(address);
  await t.settle(page);
  for (const key of keys.slice(0, 3)) {
    await t.typeKey(page, key);
    await t.settle(page);
  }
  await t.press(page, 3);
  await page.waitForFunction(() => window.lectern.outcome() !== null, { timeout: 10000 });
  t.check(await page.evaluate(() => document.getElementById('save-record').textContent) ===
          'Save my unfinished record', 'an interrupted play offers its unfinished record');
  await page.type('#learner', 'Ada');
  t.check(/^Ada-.*-unfinished-record\.txt$/.test(await page.evaluate(() => window.lecternRecord.fileName())),
          'the unfinished record says so in its name');
  const left = join(t.work, 'record-unfinished.txt');
  writeFileSync(left, (await page.evaluate(() => window.lecternRecord.text())) || '');
  const leftVerified = spawnSync(t.kit, ['verify', left, '--course', course], { encoding: 'utf8' });
  t.check(leftVerified.status === 0 && /: Ada: reaches its outcome: unfinished, left at lesson /.test(leftVerified.stdout),
          'the unfinished record verifies, left at its lesson', leftVerified.stdout + leftVerified.stderr);
  await page.evaluate(() => localStorage.clear());  // the bookmark Ctrl-C kept

  // Left at a switch and resumed: no record at the end.
  await page.goto(address);
  await t.settle(page);
  await t.typeKey(page, keys[0]);
  await t.settle(page, false);  // past the wait for a habitual Enter, at the switch
  await page.goto(address);
  await page.click('#resume');
  for (const key of keys.slice(1)) {
    if ((await t.settle(page)).outcome !== null) break;
    await t.typeKey(page, key);
  }
  const resumed = await t.settle(page);
  t.check(resumed.outcome && resumed.outcome.status === 0, 'the resumed play ends');
  t.check(await page.evaluate(() => window.lecternRecord.text() === null &&
                              (document.getElementById('record') || { hidden: true }).hidden),
          'a resumed play offers no record');
  t.check(page.problems.length === 0, 'page errors', page.problems.join('\n'));
});
t.finish();
