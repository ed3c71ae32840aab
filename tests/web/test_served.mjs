// test_served.mjs: the site served by a web server that calls its scripts ISO-8859-1 plays
// as it does from the disk: the module's code, a string of bytes in UTF-8, is read by its
// byte order mark, not by the server's word.
import { join } from 'node:path';
import * as t from './lib.mjs';

const course = t.makeCourse('served', {
  first: '& first: a screen, then a question.\n,n\nServed from afar.\n,sa "YES" ga (5,0)\n,e\n',
});
const site = t.makeSite(course, 'served-site').replace('file://', '');
const root = join(site, '..');
const want = t.kitRun(course, [], 0);

const types = { '.html': 'text/html; charset=utf-8', '.css': 'text/css; charset=iso-8859-1',
                '.js': 'text/javascript; charset=iso-8859-1' };
const server = await t.serveFiles((path) => join(root, path), types);
try {
  await t.withBrowser(async (browser) => {
    const page = await t.open(browser, `http://127.0.0.1:${server.address().port}/index.html`);
    const got = await t.settle(page);
    t.check(got.outcome === null && t.sameScreen(got.screen, want.screen),
            'the page plays to the question as the kit does',
            `page:\n${got.screen.join('\n')}\nkit:\n${want.screen.join('\n')}\n${page.problems}`);
  });
} finally {
  server.close();
}
t.finish();
