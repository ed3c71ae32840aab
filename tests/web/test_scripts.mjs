// test_scripts.mjs: one of the demo course's key scripts (its name the argument) typed
// into the page gives, at every question that waits for a key and at the end, the screen,
// cursor and closing message of lectern-kit run.
import { join } from 'node:path';
import * as t from './lib.mjs';

const course = join(t.build, 'courses/demo');
const scripts = [process.argv[2]];
const address = t.makeSite(course, 'site-' + scripts[0], ['--title', 'World geography']);

function compare(got, want, where) {
  t.check(t.sameScreen(got.screen, want.screen), `${where}: the screen`,
          `page:\n${got.screen.join('\n')}\nkit:\n${want.screen.join('\n')}`);
  t.check(got.cursor.join() === want.cursor.join(), `${where}: the cursor`,
          `page ${got.cursor}, kit ${want.cursor}`);
}

await t.withBrowser(async (browser) => {
  for (const name of scripts) {
    const keys = t.readKeys(join(t.source, 'courses/tests', name));
    const page = await t.open(browser, address);
    let compared = 0;
    for (let k = 0; k <= keys.length; k++) {
      const got = await t.settle(page);
      // The kit's run with no key more goes past a timed question (its time runs out), so
      // only questions without a time limit, and the end, are compared.
      if (got.waiting === 'key' || got.outcome !== null) {
        compare(got, t.kitRun(course, keys, k), `${name} before key ${k}`);
        compared++;
      }
      if (got.outcome !== null || k === keys.length) break;
      await t.typeKey(page, keys[k]);
    }
    const end = await t.settle(page);
    const want = t.kitRun(course, keys, keys.length);
    t.check(end.outcome !== null && end.outcome.status === want.status &&
            end.outcome.message === want.message, `${name}: the closing message`,
            JSON.stringify([end.outcome, want.status, want.message]));
    t.check(compared > 0, `${name}: compared at no question`);
    t.check(page.problems.length === 0, `${name}: page errors`, page.problems.join('\n'));
    await page.close();
  }
});
t.finish();
