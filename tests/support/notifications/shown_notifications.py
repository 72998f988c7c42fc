# The notifications that one program shows on the screen now, read through the accessibility
# bus (AT-SPI) as a screen reader reads them: each accessible of the role "notification" that
# is showing, with the texts shown inside it in their order (its summary, then its body) and
# the labels shown beside it in its window (the header that names the program that speaks,
# where the server shows one).
#
# Usage: shown_notifications.py PROCESS_ID
# Prints one block per notification: "notification", then "header TEXT" for each label beside
# it and "text TEXT" for each text inside it, and "end"; in TEXT a backslash is written as two
# and a line end as "\n".
import sys
import time

import pyatspi


def showing(accessible):
    try:
        return accessible.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def shown_children(accessible):
    return [child for child in accessible if child is not None and showing(child)]


def texts_inside(accessible, texts):
    for child in shown_children(accessible):
        role = child.getRole()
        if role == pyatspi.ROLE_LABEL and child.name:
            texts.append(child.name)
        elif role == pyatspi.ROLE_TEXT:
            try:
                texts.append(child.queryText().getText(0, -1))
            except NotImplementedError:
                pass
        texts_inside(child, texts)


def notifications_below(accessible, found):
    for child in shown_children(accessible):
        if child.getRole() == pyatspi.ROLE_NOTIFICATION:
            found.append((accessible, child))
        else:
            notifications_below(child, found)


def written(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n")


def read(process):
    lines = []
    for application in pyatspi.Registry.getDesktop(0):
        try:
            if application is None or application.get_process_id() != process:
                continue
        except Exception:
            continue
        found = []
        notifications_below(application, found)
        for window, notification in found:
            texts = []
            texts_inside(notification, texts)
            lines.append("notification")
            for label in shown_children(window):
                if label.getRole() == pyatspi.ROLE_LABEL and label.name:
                    lines.append("header " + written(label.name))
            # A label's text shows again in the text object that draws it: once is what shows.
            for i, text in enumerate(texts):
                if i == 0 or text != texts[i - 1]:
                    lines.append("text " + written(text))
            lines.append("end")
    return lines


def main():
    process = int(sys.argv[1])
    # A notification that goes while it is read takes its accessibles with it: the reading
    # starts again, and shows the screen as it is then.
    for attempt in range(20):
        try:
            lines = read(process)
            break
        except Exception:
            if attempt == 19:
                raise
            time.sleep(0.05)
    for line in lines:
        print(line)


main()
