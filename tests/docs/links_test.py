#!/usr/bin/env python3
"""Every relative link and image in README.md and docs/ names a file of the repository, and every
anchor (#...) a heading or an <a id> of the page it points into, as GitHub makes their anchors.

Usage: links_test.py SOURCE_DIR"""
import os
import re
import sys

# [text](target) and ![alt](target), an optional "title" after the target; <img src> and <a href>.
MARKDOWN_LINK = re.compile(r'!?\[(?:[^\]`]|`[^`]*`)*\]\(\s*<?([^)\s>]+)>?(?:\s+"[^"]*")?\s*\)')
HTML_LINK = re.compile(r'<(?:img|a)\s[^>]*?(?:src|href)="([^"]+)"')
HTML_ANCHOR = re.compile(r'<a\s[^>]*?(?:id|name)="([^"]+)"')


def without_code(text):
    """The text with fenced blocks and code spans blanked out, lines kept: links in code are text."""
    text = re.sub(r'^```.*?^```', lambda m: '\n' * m.group(0).count('\n'), text,
                  flags=re.S | re.M)
    return re.sub(r'`[^`\n]*`', '``', text)


def slug(heading):
    """GitHub's anchor of a heading: lower case, markup and punctuation dropped (letters of any
    script, digits, '-' and '_' kept), each blank a '-'."""
    heading = re.sub(r'!?\[([^\]]*)\]\([^)]*\)', r'\1', heading)  # a link: its text
    heading = heading.lower().replace('`', '').replace('*', '')
    return ''.join(c for c in heading if c.isalnum() or c in ' -_').replace(' ', '-')


def anchors(path):
    """The anchors of a Markdown file: its headings' slugs (a repeated one with -1, -2, ...) and
    its <a id>s."""
    with open(path, encoding='utf-8') as f:
        text = f.read()
    found, seen = set(), {}
    for line in re.sub(r'^```.*?^```', '', text, flags=re.S | re.M).split('\n'):
        heading = re.match(r'#{1,6}\s+(.*?)\s*#*\s*$', line)
        if heading:
            base = slug(heading.group(1))
            n = seen.get(base, 0)
            seen[base] = n + 1
            found.add(base if n == 0 else '%s-%d' % (base, n))
    found.update(HTML_ANCHOR.findall(text))
    return found


def broken_links(source, page):
    """Each link of `page` that does not resolve, as 'page:line: target: why', and how many
    links it has that name this repository's files."""
    path = os.path.join(source, page)
    with open(path, encoding='utf-8') as f:
        text = without_code(f.read())
    broken, checked = [], 0
    for number, line in enumerate(text.split('\n'), 1):
        for target in MARKDOWN_LINK.findall(line) + HTML_LINK.findall(line):
            if re.match(r'[a-zA-Z][a-zA-Z0-9+.-]*:', target):
                continue  # http:, mailto: ...: not this repository's
            checked += 1
            file, _, anchor = target.partition('#')
            resolved = os.path.normpath(os.path.join(os.path.dirname(path), file)) if file else path
            why = None
            if not os.path.realpath(resolved).startswith(os.path.realpath(source) + os.sep):
                why = 'outside the repository'
            elif not os.path.exists(resolved):
                why = 'no such file'
            elif anchor and not resolved.endswith('.md'):
                why = 'an anchor into a file that is not Markdown'
            elif anchor and anchor not in anchors(resolved):
                why = 'no heading or <a id> "%s" in %s' % (anchor, os.path.relpath(resolved, source))
            if why:
                broken.append('%s:%d: %s: %s' % (page, number, target, why))
    return broken, checked


def main():
    source = sys.argv[1]
    pages = ['README.md'] + sorted(
        os.path.relpath(os.path.join(d, f), source)
        for d, _, files in os.walk(os.path.join(source, 'docs')) for f in files if f.endswith('.md'))
    broken, checked = [], 0
    for page in pages:
        page_broken, page_checked = broken_links(source, page)
        broken += page_broken
        checked += page_checked
    for b in broken:
        print(b)
    print('%d of %d relative links in %d pages broken' % (len(broken), checked, len(pages)))
    return 1 if broken else 0


if __name__ == '__main__':
    sys.exit(main())
