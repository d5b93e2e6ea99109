;;; sample.el --- a tiny package

(defvar sample-count 0
  "How many times we greeted.")

(defun sample-greet (name)
  "Greet NAME."
  (setq sample-count (1+ sample-count))
  (message "hi %s" name))

(provide 'sample)
