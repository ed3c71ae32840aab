// test_parts.mjs: the page let go (window.lectern.dispose) while its player waits for a
// key: the play ends without a fault, the widget and the page's hooks on the document go
// with it, and no key, button, resize or timer afterwards draws, tells or plays anything.
import { join } from 'node:path';
import * as t from './lib.mjs';

const course = join(t.build, 'courses/demo');
const address = t.makeSite(course, 'parts-site');

await t.withBrowser(async (browser) => {
  const page = await t.open(browser, address);
  await t.settle(page);
  await page.evaluate(() => {
    window.heard = [];
    for (const e of ['start', 'lesson', 'asked', 'judged', 'key', 'bookmark', 'outcome']) {
      window.lectern.on(e, () => window.heard.push(e));
    }
    window.lectern.dispose();
    window.heard = [];  // the start of the play under way, heard at once
  });
  const after = await page.evaluate(() => ({
    widget: document.querySelector('#screen .xterm') !== null,
    style: document.createElement('style') instanceof HTMLStyleElement,
    screen: window.lectern.screen().length,
  }));
  t.check(!after.widget && after.style && after.screen === 0,
          'the widget and the page\'s style hooks are gone', JSON.stringify(after));

  await page.keyboard.type('y\r');
  await t.press(page, 3);
  await page.evaluate(() => {
    for (const id of ['again', 'leave', 'anew', 'resume', 'restart', 'enlarge']) document.getElementById(id).click();
    window.dispatchEvent(new Event('resize'));
  });
  await page.setViewport({ width: 500, height: 700 });
  await new Promise((r) => setTimeout(r, 500));
  const still = await page.evaluate(() => ({
    heard: window.heard, outcome: window.lectern.outcome(), waiting: window.lectern.waiting(),
    closing: document.getElementById('closing').hidden, phase: document.querySelector('main').dataset.phase,
  }));
  t.check(JSON.stringify(still) === JSON.stringify({ heard: [], outcome: null, waiting: null, closing: true, phase: 'play' }),
          'nothing is heard, shown or played after', JSON.stringify(still));
  t.check(page.problems.length === 0, 'page errors', page.problems.join('\n'));
  await page.close();
});
t.finish();
